// The threads that run the pages, apart from the I/O threads so that a slow
// page (or one waiting for its catalogue write) never holds up accepting,
// reading and writing connections, nor the site files.
//
// Tasks run in the order they were posted. A thread that has finished one
// looks for the next for a moment before it goes to sleep, so that while
// pages keep arriving one is taken without putting a thread to sleep and
// waking it again for each: at most one thread looks at a time, and the
// others sleep until the queue holds more than the looking one takes.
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

namespace zelvo {

class PageThreads {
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
  // The next task, or none once the threads stop. lock is held.
  bool Next(std::unique_lock<std::mutex>& lock, std::function<void()>& task);
  // Watches the queue for a moment without the lock (it is let go and
  // taken again), until it is no longer empty.
  void LookForWork(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::atomic<size_t> queued_ = 0;  // queue_.size(), read without the lock
  unsigned looking_ = 0;
  unsigned sleeping_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_PAGE_THREADS_H_
