#include "component/module_use.h"

#include <atomic>

namespace zelvo {
namespace {

// Objects live on many threads at once (one apartment per serving thread),
// so the counts are shared and atomic.
std::atomic<long> objects{0};
std::atomic<long> locks{0};

}  // namespace

void ObjectCreated() { objects.fetch_add(1, std::memory_order_relaxed); }
void ObjectDestroyed() { objects.fetch_sub(1, std::memory_order_acq_rel); }

void LockModule() { locks.fetch_add(1, std::memory_order_relaxed); }
void UnlockModule() {
  long held = locks.load(std::memory_order_relaxed);
  while (held > 0 && !locks.compare_exchange_weak(held, held - 1, std::memory_order_acq_rel)) {
  }
}

bool ModuleInUse() {
  return objects.load(std::memory_order_acquire) > 0 || locks.load(std::memory_order_acquire) > 0;
}

}  // namespace zelvo
