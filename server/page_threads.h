// The threads that run the pages, apart from the I/O threads so that a slow
// page (or one waiting for its catalogue write) never holds up accepting,
// reading and writing connections, nor the site files.
//
// Tasks run in the order they were posted, on `count` threads at work. A
// task that waits for something other than a CPU (a page waiting for its
// catalogue write, platform/thread_wait.h) lets one of twice as many
// threads again, standing by, join them meanwhile, so that the next page
// need not wait behind it. A thread at work stays at work while tasks are
// queued; once the queue is empty, the threads beyond `count` stand by
// again. So pages that never wait run on `count` threads, as warm as they
// would be without the others, and pages that wait keep up to twice as
// many again busy. (Each thread that has run pages keeps memory of its
// own, a catalogue handle and buffers, about 250 KB. With half as many
// standing by, the pages that write answered 15 to 30 per cent fewer
// requests under load, their threads all waiting for the writer.)
//
// A thread that has finished a task looks for the next for a moment before
// it goes to sleep, so that while pages keep arriving one is taken without
// putting a thread to sleep and waking it again for each: at most one
// thread looks at a time, and the others sleep until the queue holds more
// than the looking one takes. A thread that finds no room after its task
// likewise watches for a moment for a page to begin waiting before it
// stands by.
#ifndef ZELVO_SERVER_PAGE_THREADS_H_
#define ZELVO_SERVER_PAGE_THREADS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/thread_wait.h"

namespace zelvo {

class PageThreads : private WaitListener {
 public:
  explicit PageThreads(unsigned count);  // at least one
  // Stops the threads once each has finished its task; tasks still queued
  // are dropped.
  ~PageThreads();
  PageThreads(const PageThreads&) = delete;
  PageThreads& operator=(const PageThreads&) = delete;

  // Safe from any thread. A task that throws is reported on standard error.
  void Post(std::function<void()> task);

 private:
  void Work();
  void WaitBegins() override;
  void WaitEnds() override;
  // The next task, or none once the threads stop. after_task: the thread
  // has just finished one. lock is held.
  bool Next(std::unique_lock<std::mutex>& lock, std::function<void()>& task, bool after_task);
  // Watches for a moment without the lock (it is let go and taken again)
  // until the queue is no longer empty and, if for_room, fewer than count_
  // tasks run.
  void Watch(std::unique_lock<std::mutex>& lock, bool for_room);
  // The sleeping threads to wake one of, if the queue holds more than the
  // looking thread takes and another task may run; else nullptr. lock is
  // held.
  std::condition_variable* ToWake();

  const unsigned count_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::atomic<size_t> queued_ = 0;  // queue_.size(), read without the lock
  // The threads at work are those running a task that is not waiting
  // (running_), looking, or asleep on wake_. A thread joins them only while
  // they are fewer than count_; more are at work only after waits.
  // running_ changes with the lock held but for waits (WaitBegins), and is
  // read without it by the threads watching for room.
  std::atomic<unsigned> running_ = 0;
  unsigned looking_ = 0;
  unsigned sleeping_ = 0;
  std::condition_variable wake_;
  // The other threads: watching for room a moment after a task, so that
  // the next page that waits need not wake one of them, or asleep on
  // standby_.
  unsigned watching_for_room_ = 0;
  unsigned standing_by_ = 0;
  std::condition_variable standby_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_PAGE_THREADS_H_
