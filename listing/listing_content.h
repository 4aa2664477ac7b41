// The listing content of the paged pages: the page function `showContent`.
//
// Writes up to 14 movies from the listing recordset, from where the page
// body positioned it, two movie blocks to a row (movie_block.h); closes the
// recordset and empties its variable; then opens the pager bar's frame and
// leaves its summary cell open for showpage1 (pager.h).
//
// Runs in handler mode: a failure logs one line with the page's label and
// "showContent", what was written stays, and the recordset stays open. A
// Null actors value is not a failure: it writes nothing.
#ifndef ZELVO_LISTING_LISTING_CONTENT_H_
#define ZELVO_LISTING_LISTING_CONTENT_H_

#include "host/page_object.h"
#include "listing/movie_block.h"

namespace zelvo {

// rs: the page variable holding the listing recordset; category: `typeid`,
// shown as every block's category label.
Variant ShowContent(PageObject& page, Variant& rs, const Variant& category, MovieBlock variant);

}  // namespace zelvo

#endif  // ZELVO_LISTING_LISTING_CONTENT_H_
