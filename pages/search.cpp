#include "pages/search.h"

namespace zelvo {

void Class5::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
