// The document head of the paged listings and the two client scripts that
// follow it, up to the body tag.
//
// The window title and the keywords and description metas show the page's
// category (HTML-encoded, it comes from the request). The first script
// holds `Listbox1_Tarvin1`, which the pager's jump menu calls: it goes to
// the chosen address and sets every menu of the form back to its first
// entry. The second holds `MM_goToURL`, which nothing on the pages calls.
// The pages differ only in the stray comment lines around the scripts.
//
// Written in the page body's resume-next mode.
#ifndef ZELVO_PAGES_LISTING_HEAD_H_
#define ZELVO_PAGES_LISTING_HEAD_H_

#include "host/page_object.h"

namespace zelvo {

enum class HeadScripts {
  kCategoryPage,          // "-->" ends the first; an empty line and "//" frame the second
  kRecommendedAndNewest,  // "//-->" ends the first; "<!--" and "//-->" frame the second
};

void WriteListingHead(PageObject& page, const Variant& category, HeadScripts scripts);

}  // namespace zelvo

#endif  // ZELVO_PAGES_LISTING_HEAD_H_
