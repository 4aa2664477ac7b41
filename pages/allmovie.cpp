#include "pages/allmovie.h"

namespace zelvo {

void Class2::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
