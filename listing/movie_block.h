// One movie of a paged listing: its poster beside a small table of its data,
// as one cell of the listing table.
//
// Two variants. The category variant (class.asp) shows the first 12
// characters of the title, the recommendation stars, the region and the
// update time; the recommended-and-newest variant (tjmovie.asp,
// newmovie.asp) shows the whole title with the update time, the viewing
// level, the running time and the region. Both show the page's category
// label (HTML-encoded, it comes from the request), the shortened actors and
// the views. Catalogue values are written as stored; a Null writes nothing.
//
// Written in handler mode: a field that cannot be read throws.
#ifndef ZELVO_LISTING_MOVIE_BLOCK_H_
#define ZELVO_LISTING_MOVIE_BLOCK_H_

#include "values/variant.h"

namespace zelvo {

class Writer;

enum class MovieBlock { kCategory, kRecommendedAndNewest };

// The actors as the listings show them: cut to 8 characters plus "……" when
// longer, then every "<p>" removed (the cut counts the marks). A Null actors
// value gives Empty, which writes nothing.
Variant ShortenedActors(const Variant& name);

// Writes the block of the current record of the recordset rs holds.
void WriteMovieBlock(Writer& out, const Variant& rs, const Variant& category, MovieBlock variant);

}  // namespace zelvo

#endif  // ZELVO_LISTING_MOVIE_BLOCK_H_
