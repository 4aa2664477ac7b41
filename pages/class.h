// class.asp: one category (or the whole catalogue), newest first, 14 movies to a page.
#ifndef ZELVO_PAGES_CLASS_H_
#define ZELVO_PAGES_CLASS_H_

#include "pages/paged_listing_page.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS3_VARIABLES(X) \
  X(maxperpage) X(totalPut) X(CurrentPage) X(TotalPages) X(i) X(ty) X(typeid) X(rstype) \
  X(typesql) X(types) X(rst) X(sql) X(rs) X(bookmark) X(siteurl)

class Class3 : public PagedListingPage<Class3> {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS3_VARIABLES)

 public:
  static const PagedListing kListing;
  Class3() : PagedListingPage("class.asp", kVariableNames) {}
  // The catalogue total (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_CLASS_H_
