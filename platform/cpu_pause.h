// A moment's pause in a loop that watches memory another thread will
// change: it tells the CPU that this is a wait, so that it neither
// mispredicts the loop's end nor takes resources from the other hardware
// thread of its core.
#ifndef ZELVO_PLATFORM_CPU_PAUSE_H_
#define ZELVO_PLATFORM_CPU_PAUSE_H_

namespace zelvo {

inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_CPU_PAUSE_H_
