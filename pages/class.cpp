#include "pages/class.h"

namespace zelvo {

void Class3::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
