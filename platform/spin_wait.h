// Waiting on a CPU, for a moment, for memory another thread will change:
// cheaper than sleeping and being woken when the change is due within
// microseconds.
#ifndef ZELVO_PLATFORM_SPIN_WAIT_H_
#define ZELVO_PLATFORM_SPIN_WAIT_H_

#include <chrono>

namespace zelvo {

// A moment's pause in such a loop: it tells the CPU that this is a wait, so
// that it neither mispredicts the loop's end nor takes resources from the
// other hardware thread of its core.
inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Asks done() until it is true, for `most` at the longest; whether it was.
// The clock is read every 64 asks.
template <typename Done>
bool SpinUntil(std::chrono::nanoseconds most, const Done& done) {
  const auto until = std::chrono::steady_clock::now() + most;
  for (unsigned round = 1;; ++round) {
    if (done()) return true;
    if (round % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
    CpuPause();
  }
}

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SPIN_WAIT_H_
