// allmovie.asp: every category with all its visible movies on one page.
#ifndef ZELVO_PAGES_ALLMOVIE_H_
#define ZELVO_PAGES_ALLMOVIE_H_

#include "chrome/counters.h"
#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS2_VARIABLES(X) \
  X(rst) X(rs) X(sql) X(typeid) X(row_count) X(siteurl)

class Class2 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS2_VARIABLES)

 public:
  Class2() : PageObject("allmovie.asp", kVariableNames) {}
  void AspClassInit() override;
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_ALLMOVIE_H_
