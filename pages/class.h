// class.asp: one category (or the whole catalogue), newest first, 14 movies to a page.
#ifndef ZELVO_PAGES_CLASS_H_
#define ZELVO_PAGES_CLASS_H_

#include "chrome/counters.h"
#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS3_VARIABLES(X) \
  X(maxperpage) X(totalPut) X(CurrentPage) X(TotalPages) X(i) X(ty) X(typeid) X(rstype) \
  X(typesql) X(types) X(rst) X(sql) X(rs) X(bookmark) X(siteurl)

class Class3 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS3_VARIABLES)

 public:
  Class3() : PageObject("class.asp", kVariableNames) {}
  void AspClassInit() override;
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_CLASS_H_
