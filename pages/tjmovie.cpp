#include "pages/tjmovie.h"

namespace zelvo {

void Class7::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
