// search.asp: movies whose title or actors hold a search text; records a first visitor's referrer.
#ifndef ZELVO_PAGES_SEARCH_H_
#define ZELVO_PAGES_SEARCH_H_

#include "chrome/counters.h"
#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS5_VARIABLES(X) \
  X(rst) X(rstype) X(typesql) X(okname) X(typename1) X(Name) X(sql) X(rs) X(totalPut) \
  X(CurrentPage) X(TotalPages) X(i) X(j) X(typename) X(content) X(siteurl)

class Class5 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS5_VARIABLES)

 public:
  Class5() : PageObject("search.asp", kVariableNames) {}
  void AspClassInit() override;
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_SEARCH_H_
