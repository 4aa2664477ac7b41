/*
 * Redraws a one-line percentage bar on standard error as work advances, and writes only when the
 * whole percent has changed.
 */
#include "tools/catalogue/progress.h"

#include <unistd.h>

#include <cstdio>

namespace zelvo {

Progress::Progress(std::string what, uint64_t total, uint64_t worth)
    : what_(std::move(what)), total_(total), shown_(total >= worth && ::isatty(STDERR_FILENO)) {}

Progress::~Progress() {
  // The newline is needed only if Update drew a bar.
  if (shown_ && last_percent_ >= 0) std::fputc('\n', stderr);
}

void Progress::Update(uint64_t done) {
  if (!shown_ || total_ == 0) return;
  const int percent = static_cast<int>(done * 100 / total_);
  if (percent == last_percent_) return;
  last_percent_ = percent;
  // The bar is 30 wide: 50% fills 15.
  const int filled = percent * 30 / 100;
  std::fprintf(stderr, "\r%s [%-30.*s] %3d%%", what_.c_str(), filled,
               "==============================", percent);
  std::fflush(stderr);
}

}  // namespace zelvo
