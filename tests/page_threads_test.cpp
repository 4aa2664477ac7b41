// The page threads: every task posted runs once, whether the threads are
// busy, watching the queue or asleep when it comes; a waiting task lets
// another run, and tasks that never wait keep to `count` threads.
#include "server/page_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/thread_wait.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;

// Counts finished tasks; Wait gives up after a long time so that a lost
// task fails the test instead of hanging it.
class Done {
 public:
  void One() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  bool Wait(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(PageThreadsTest, TasksPostedFromManyThreadsAtOnceAllRunOnce) {
  Done done;
  std::vector<std::atomic<int>> runs(4000);
  {
    PageThreads pages(3);
    std::vector<std::thread> posters;
    for (int p = 0; p < 4; ++p) {
      posters.emplace_back([&, p] {
        for (int i = p; i < 4000; i += 4) {
          pages.Post([&, i] {
            ++runs[i];
            if (i % 100 == 0) std::this_thread::sleep_for(1ms);  // a slow page now and then
            done.One();
          });
        }
      });
    }
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(done.Wait(4000)) << done.count() << " of 4000 ran";
  }
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "task " << i;
}

// After each task the threads are left idle long enough to go to sleep; the
// next task must wake one. Some tasks come in pairs, while one thread still
// watches the queue.
TEST(PageThreadsTest, ATaskAfterAPauseWakesASleepingThread) {
  Done done;
  PageThreads pages(2);
  int posted = 0;
  for (int round = 0; round < 100; ++round) {
    const int batch = round % 3 == 0 ? 2 : 1;
    for (int i = 0; i < batch; ++i, ++posted) pages.Post([&] { done.One(); });
    ASSERT_TRUE(done.Wait(posted)) << "round " << round;
    std::this_thread::sleep_for(round % 2 ? 1ms : 50us);
  }
}

// With room for one task, a task that waits for the next one to run can
// only end if its wait lets that one run.
TEST(PageThreadsTest, ATaskThatWaitsLetsTheNextRun) {
  Done done;
  PageThreads pages(1);
  std::atomic<bool> second_ran = false, first_saw_it = false;
  pages.Post([&] {
    const ThreadWait waiting;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!second_ran && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100us);
    first_saw_it = second_ran.load();
    done.One();
  });
  pages.Post([&] {
    second_ran = true;
    done.One();
  });
  ASSERT_TRUE(done.Wait(2));
  EXPECT_TRUE(first_saw_it);
}

// Pages that never wait keep to `count` threads; the threads standing by
// are not woken for them.
TEST(PageThreadsTest, TasksThatNeverWaitRunOnCountThreads) {
  Done done;
  std::mutex mutex;
  std::set<std::thread::id> ran_on;
  PageThreads pages(2);
  std::this_thread::sleep_for(20ms);  // every thread has taken its place
  for (int i = 0; i < 500; ++i) {
    pages.Post([&] {
      {
        std::lock_guard lock(mutex);
        ran_on.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(20us);
      done.One();
    });
  }
  ASSERT_TRUE(done.Wait(500));
  EXPECT_LE(ran_on.size(), 2u);
}

TEST(PageThreadsTest, AThrowingTaskLeavesItsThreadServing) {
  Done done;
  PageThreads pages(1);
  pages.Post([] { throw std::runtime_error("page failed"); });
  pages.Post([&] { done.One(); });
  EXPECT_TRUE(done.Wait(1));
}

}  // namespace
}  // namespace zelvo
