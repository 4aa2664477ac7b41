// The pager of the paged listings: the page functions `showpage` and
// `showpage1`.
//
// Both take the listing's number of movies, the movies per page and the
// page's own file name, and run in handler mode: a failure (a maxperpage of
// 0) logs one line with the page's label and ends the function where it
// stands.
//
// showpage1 writes the pager bar's content into the summary cell the
// listing left open: the summary line (movies, current page, pages, figures
// in red), the first/previous and next/last links or their greyed texts,
// "&nbsp;</td>", then the jump menu's form, cell and select with one option
// per page. The page body closes the menu's cell, form and tables. The
// category value reaches the links and the menu percent-encoded (GBK bytes).
#ifndef ZELVO_LISTING_PAGER_H_
#define ZELVO_LISTING_PAGER_H_

#include <string_view>

#include "host/page_object.h"

namespace zelvo {

// What the pager reads of its page besides its arguments.
struct PagerPage {
  const Variant& current_page;   // `CurrentPage`
  const Variant& category;       // `typeid`: the listing's category or its all-marker
  std::string_view menu_prefix;  // the jump menu's address start, "class.asp?typeid="
};

// The number of pages, rounded up: totalnumber \ maxperpage, plus 1 when the
// division leaves a remainder. Throws (11) for a maxperpage of 0.
Variant PageCount(const Variant& totalnumber, const Variant& maxperpage);

// showpage: computes the page count and keeps it nowhere; writes nothing.
Variant ShowPage(PageObject& page, const Variant& totalnumber, const Variant& maxperpage,
                 const Variant& filename);

// showpage1: writes the pager bar's content.
Variant ShowPage1(PageObject& page, const Variant& totalnumber, const Variant& maxperpage,
                  const Variant& filename, const PagerPage& pager);

}  // namespace zelvo

#endif  // ZELVO_LISTING_PAGER_H_
