#include "pages/movie.h"

namespace zelvo {

void Class1::AspClassInit() {
  if (!Prologue("<html>\r\n")) return;
  Write("\r\n");
}

}  // namespace zelvo
