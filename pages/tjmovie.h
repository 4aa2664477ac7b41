// tjmovie.asp: the recommended movies, 14 to a page.
#ifndef ZELVO_PAGES_TJMOVIE_H_
#define ZELVO_PAGES_TJMOVIE_H_

#include "pages/paged_listing_page.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS7_VARIABLES(X) \
  X(maxperpage) X(totalPut) X(CurrentPage) X(TotalPages) X(i) X(ty) X(rstype) X(typesql) \
  X(types) X(typeid) X(rst) X(sql) X(rs) X(bookmark) X(siteurl) X(gettipnum1)

class Class7 : public PagedListingPage<Class7> {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS7_VARIABLES)

 public:
  static const PagedListing kListing;
  Class7() : PagedListingPage("tjmovie.asp", kVariableNames) {}
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_TJMOVIE_H_
