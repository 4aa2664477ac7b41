#include "pages/newmovie.h"

namespace zelvo {

void Class8::AspClassInit() {
  if (!Prologue()) return;
  Write("\r\n");
}

}  // namespace zelvo
