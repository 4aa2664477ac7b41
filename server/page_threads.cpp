#include "server/page_threads.h"

#include <chrono>
#include <exception>
#include <string>

#include "platform/spin_wait.h"
#include "platform/stderr_report.h"

namespace zelvo {
namespace {

// How long a thread that has run out of work keeps looking: longer than the
// time between two pages under load, short enough to cost nothing when idle.
constexpr auto kLookFor = std::chrono::microseconds(50);

}  // namespace

PageThreads::PageThreads(unsigned count) : count_(std::max(1u, count)) {
  const unsigned standing_by = 2 * count_;
  for (unsigned i = 0; i < count_ + standing_by; ++i) threads_.emplace_back([this] { Work(); });
}

PageThreads::~PageThreads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  standby_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void PageThreads::Post(std::function<void()> task) {
  std::condition_variable* sleepers = nullptr;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    queued_.store(queue_.size(), std::memory_order_release);
    sleepers = ToWake();
  }
  if (sleepers) sleepers->notify_one();
}

std::condition_variable* PageThreads::ToWake() {
  // A looking thread takes the first task; more wake a sleeper.
  if (queue_.size() <= looking_ || running_ + looking_ >= count_) return nullptr;
  if (sleeping_ > 0) return &wake_;
  if (standing_by_ > 0 && watching_for_room_ == 0) return &standby_;
  return nullptr;
}

// running_ changes here without the lock: a wait that ends as a thread
// takes a task is one that ended just after, and a wait that begins with
// nothing queued leaves room that the next Post sees.
void PageThreads::WaitBegins() {
  running_.fetch_sub(1);
  if (queued_.load() == 0) return;
  std::condition_variable* sleepers = nullptr;
  {
    std::lock_guard lock(mutex_);
    sleepers = ToWake();
  }
  if (sleepers) sleepers->notify_one();
}

void PageThreads::WaitEnds() { running_.fetch_add(1); }

void PageThreads::Watch(std::unique_lock<std::mutex>& lock, bool for_room) {
  unsigned& watchers = for_room ? watching_for_room_ : looking_;
  ++watchers;
  lock.unlock();
  SpinUntil(kLookFor, [&] {
    return queued_.load(std::memory_order_acquire) > 0 &&
           (!for_room || running_.load(std::memory_order_relaxed) < count_);
  });
  lock.lock();
  --watchers;
}

bool PageThreads::Next(std::unique_lock<std::mutex>& lock, std::function<void()>& task,
                       bool after_task) {
  bool watched = false;
  for (;;) {
    if (stopping_) return false;
    if (after_task && !queue_.empty()) {
      break;  // a thread at work stays at work while pages are queued
    } else if (running_ + looking_ + sleeping_ >= count_) {
      // No room at work: stand by until a task waits.
      if (!watched) {
        Watch(lock, true);
        watched = true;
      } else {
        ++standing_by_;
        standby_.wait(lock);
        --standing_by_;
      }
    } else if (!queue_.empty()) {
      break;
    } else if (!watched && looking_ == 0) {
      Watch(lock, false);
      watched = true;
    } else {
      ++sleeping_;
      wake_.wait(lock);
      --sleeping_;
    }
  }
  task = std::move(queue_.front());
  queue_.pop_front();
  queued_.store(queue_.size(), std::memory_order_release);
  ++running_;
  if (std::condition_variable* sleepers = ToWake()) sleepers->notify_one();
  return true;
}

void PageThreads::Work() {
  ListenToThreadWaits(this);
  std::function<void()> task;
  std::unique_lock lock(mutex_);
  for (bool after_task = false; Next(lock, task, after_task); after_task = true) {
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
    --running_;
  }
}

}  // namespace zelvo
