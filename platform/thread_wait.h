// A thread's notice that it is about to wait for something other than a
// CPU, such as a page waiting for its catalogue write to be committed, so
// that the pool the thread belongs to may run another of its tasks on
// another thread meanwhile. A thread that belongs to no such pool has no
// listener, and its notices cost a thread-local read each.
#ifndef ZELVO_PLATFORM_THREAD_WAIT_H_
#define ZELVO_PLATFORM_THREAD_WAIT_H_

namespace zelvo {

class WaitListener {
 public:
  // Called on the waiting thread, before and after its wait.
  virtual void WaitBegins() = 0;
  virtual void WaitEnds() = 0;

 protected:
  ~WaitListener() = default;
};

// Sets the calling thread's listener; nullptr for none.
void ListenToThreadWaits(WaitListener* listener);

// Tells the calling thread's listener, if any, that a wait begins, and at
// its end that the wait has ended.
class ThreadWait {
 public:
  ThreadWait();
  ~ThreadWait();
  ThreadWait(const ThreadWait&) = delete;
  ThreadWait& operator=(const ThreadWait&) = delete;

 private:
  WaitListener* const listener_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_THREAD_WAIT_H_
