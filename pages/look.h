// look.asp: the player page of one episode.
#ifndef ZELVO_PAGES_LOOK_H_
#define ZELVO_PAGES_LOOK_H_

#include "host/page_object.h"

namespace zelvo {

// The page variables after the common ones, in their order.
#define ZELVO_CLASS4_VARIABLES(X) \
  X(id) X(id2) X(rst) X(Sqlt) X(rsy) X(sql) X(title)

class Class4 : public PageObject {
  ZELVO_PAGE_VARIABLES(ZELVO_CLASS4_VARIABLES)

 public:
  Class4() : PageObject("look.asp", kVariableNames) {}
  void AspClassInit() override;
};

}  // namespace zelvo

#endif  // ZELVO_PAGES_LOOK_H_
