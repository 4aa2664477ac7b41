#include "server/io_threads.h"

#include <exception>
#include <string>
#include <thread>

#include "platform/stderr_report.h"

namespace zelvo {
namespace {

void RunLoop(boost::asio::io_context& io) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& e) {
      ReportAtMostEvery("handler", std::chrono::seconds(10),
                        std::string("request handler failed: ") + e.what());
    } catch (...) {
      ReportAtMostEvery("handler", std::chrono::seconds(10), "request handler failed");
    }
  }
}

}  // namespace

IoThreads::IoThreads(unsigned count) {
  for (unsigned i = 0; i < std::max(1u, count); ++i) {
    // One thread runs each context: the hint lets it keep the handlers it
    // queues itself on a queue of its own, without the lock.
    contexts_.push_back(std::make_unique<boost::asio::io_context>(1));
    guards_.emplace_back(contexts_.back()->get_executor());
  }
}

IoThreads::Executor IoThreads::Next() {
  return contexts_[next_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()]
      ->get_executor();
}

void IoThreads::Run() {
  std::vector<std::thread> threads;
  for (size_t i = 1; i < contexts_.size(); ++i) {
    threads.emplace_back([this, i] { RunLoop(*contexts_[i]); });
  }
  RunLoop(first());
  for (auto& thread : threads) thread.join();
}

void IoThreads::Release() {
  for (Guard& guard : guards_) guard.reset();
}

}  // namespace zelvo
