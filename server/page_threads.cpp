#include "server/page_threads.h"

#include <chrono>
#include <exception>
#include <string>

#include "platform/stderr_report.h"

namespace zelvo {
namespace {

// How long a thread that has run out of work keeps looking: longer than the
// time between two pages under load, short enough to cost nothing when idle.
constexpr auto kLookFor = std::chrono::microseconds(50);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

PageThreads::PageThreads(unsigned count) {
  for (unsigned i = 0; i < std::max(1u, count); ++i) threads_.emplace_back([this] { Work(); });
}

PageThreads::~PageThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void PageThreads::Post(std::function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    queued_.store(queue_.size(), std::memory_order_release);
    // A looking thread takes the first task; more wake the sleepers.
    wake = sleeping_ > 0 && queue_.size() > looking_;
  }
  if (wake) wake_.notify_one();
}

void PageThreads::LookForWork(std::unique_lock<std::mutex>& lock) {
  ++looking_;
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + kLookFor;
  bool found = false;
  for (unsigned round = 0; !found; ++round) {
    found = queued_.load(std::memory_order_acquire) > 0;
    if (round % 64 == 63 && std::chrono::steady_clock::now() > until) break;
    Pause();
  }
  lock.lock();
  --looking_;
}

bool PageThreads::Next(std::unique_lock<std::mutex>& lock, std::function<void()>& task) {
  if (queue_.empty() && !stopping_ && looking_ == 0) LookForWork(lock);
  while (queue_.empty() && !stopping_) {
    ++sleeping_;
    wake_.wait(lock);
    --sleeping_;
  }
  if (stopping_) return false;
  task = std::move(queue_.front());
  queue_.pop_front();
  queued_.store(queue_.size(), std::memory_order_release);
  // More than the looking thread will take: another sleeper helps.
  if (sleeping_ > 0 && queue_.size() > looking_) wake_.notify_one();
  return true;
}

void PageThreads::Work() {
  std::function<void()> task;
  std::unique_lock lock(mutex_);
  while (Next(lock, task)) {
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      ReportAtMostEvery("page task", std::chrono::seconds(10),
                        std::string("page thread task failed: ") + e.what());
    } catch (...) {
      ReportAtMostEvery("page task", std::chrono::seconds(10), "page thread task failed");
    }
    task = nullptr;  // what it held goes now, not when the next one comes
    lock.lock();
  }
}

}  // namespace zelvo
