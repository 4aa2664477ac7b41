// default.asp: the home page.
#ifndef ZELVO_PAGES_DEFAULT_H_
#define ZELVO_PAGES_DEFAULT_H_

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
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_DEFAULT_H_
