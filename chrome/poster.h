// The poster of the detail, search and home pages: the movie's `domurl`
// after the `siteurl` setting, or "IMAGES/nopic.gif" there when `domurl` is
// the empty text; alternative text "影片名称：" and the title; 197 by 258.
//
// Reads `domurl` and `title` of the current record of rs, in the page body's
// resume-next mode: when the test of `domurl` cannot be made (no record),
// the placeholder is shown; a Null `domurl` leaves the bare site address.
#ifndef ZELVO_CHROME_POSTER_H_
#define ZELVO_CHROME_POSTER_H_

#include "host/page_object.h"

namespace zelvo {

void WritePosterImage(PageObject& page, const Variant& rs);

// The poster's address alone, by the same rule: `siteurl`, then `domurl` or
// "IMAGES/nopic.gif" for the empty text.
void WritePosterAddress(PageObject& page, const Variant& rs);

}  // namespace zelvo

#endif  // ZELVO_CHROME_POSTER_H_
