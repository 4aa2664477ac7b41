/*
 * Keeps one listener pointer per thread; a ThreadWait copies it when built, so both its calls
 * reach the same listener.
 */
#include "platform/thread_wait.h"

namespace zelvo {
namespace {

thread_local WaitListener* this_threads_listener = nullptr;

}  // namespace

void ListenToThreadWaits(WaitListener* listener) { this_threads_listener = listener; }

ThreadWait::ThreadWait() : listener_(this_threads_listener) {
  if (listener_) listener_->WaitBegins();
}

ThreadWait::~ThreadWait() {
  if (listener_) listener_->WaitEnds();
}

}  // namespace zelvo
