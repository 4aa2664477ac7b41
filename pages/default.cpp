#include "pages/default.h"

namespace zelvo {

void Class6::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
