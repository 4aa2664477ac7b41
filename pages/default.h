// default.asp: the home page.
#ifndef ZELVO_PAGES_DEFAULT_H_
#define ZELVO_PAGES_DEFAULT_H_

#include "chrome/counters.h"
#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS6_VARIABLES(X) \
  X(rst) X(sql) X(row_count1) X(title) X(content) X(i) X(rs2) X(typeid) X(siteurl) \
  X(flashurl1) X(flashurl2) X(flashurl3)

class Class6 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS6_VARIABLES)

 public:
  Class6() : PageObject("default.asp", kVariableNames) {}
  void AspClassInit() override;
  // The catalogue counters (see chrome/counters.h).
  Variant gettipnum1() { return CountAllMovies(*this); }
  Variant todays() { return CountTodaysMovies(*this); }
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_DEFAULT_H_
