#include "pages/look.h"

namespace zelvo {

void Class4::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
