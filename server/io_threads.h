// The threads that accept, read and write the connections: one io_context
// per thread, each run by that thread alone. A connection lives on one of
// them, so its handlers never run at the same time without a strand, and the
// threads never contend for one scheduler's lock nor wake one another to
// share its queue. New connections are spread over the threads in turn.
#ifndef ZELVO_SERVER_IO_THREADS_H_
#define ZELVO_SERVER_IO_THREADS_H_

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <atomic>
#include <memory>
#include <vector>

namespace zelvo {

class IoThreads {
 public:
  using Executor = boost::asio::io_context::executor_type;

  explicit IoThreads(unsigned count);  // at least one
  IoThreads(const IoThreads&) = delete;
  IoThreads& operator=(const IoThreads&) = delete;

  // The first thread's context: where the listeners and signals wait.
  boost::asio::io_context& first() { return *contexts_.front(); }

  // The context of the next new connection. Safe from any thread.
  Executor Next();

  // Runs every context, the calling thread's among them, until Release has
  // been called and each has run out of work. A handler that throws is
  // reported on standard error and its thread goes on serving.
  void Run();

  // From now on a context ends when it has nothing left to do (no
  // connection, no timer, no answer on its way back). Safe from any thread.
  void Release();

 private:
  using Guard = boost::asio::executor_work_guard<Executor>;

  std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
  std::vector<Guard> guards_;
  std::atomic<size_t> next_{0};
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_IO_THREADS_H_
