// The process-wide pool of open database handles, kept per backend and
// connection string. Thread-safe. The pool keys its handles by the string
// with the password replaced by a salted digest, so it keeps no password.
//
// Health: a handle whose statement failed with a connection error is not
// lent again, and neither is any other handle of its key opened before that
// (they reached the same database, which has gone away or restarted), so
// the next request opens a fresh one. A database-server handle that has been
// idle for a while is tried with a trivial statement before it is lent,
// since its database may have restarted meanwhile. An idle catalogue-file
// handle is looked at before it is lent: once the file was replaced or
// deleted, it and the other handles of its key opened before are finished
// alike. A lost connection is reported on standard error, at most once in a
// while.
#ifndef ZELVO_PLATFORM_HANDLE_POOL_H_
#define ZELVO_PLATFORM_HANDLE_POOL_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data_source.h"
#include "platform/database.h"

namespace zelvo {

// A handle lent by the pool; destroying it gives the handle back.
struct PooledHandle {
  PooledHandle(std::string key, uint64_t generation, std::unique_ptr<DatabaseHandle> handle)
      : key(std::move(key)), generation(generation), handle(std::move(handle)) {}
  ~PooledHandle();
  PooledHandle(const PooledHandle&) = delete;
  PooledHandle& operator=(const PooledHandle&) = delete;

  std::string key;
  uint64_t generation;  // of its key when the handle was opened
  std::unique_ptr<DatabaseHandle> handle;
};

class HandlePool {
 public:
  static HandlePool& Instance();

  // An idle handle for the connection string that is still reusable (and
  // sound), or a freshly opened one when none is. Throws Failure when a fresh
  // one cannot be opened.
  std::unique_ptr<PooledHandle> Acquire(Backend backend, std::string_view connection_string);

  // Takes a lent handle back; one that is no longer reusable is finished,
  // and with it every idle handle of its generation.
  void Release(PooledHandle& lent);

  // Handles lent and not yet given back.
  int64_t InUse() const { return in_use_.load(std::memory_order_relaxed); }

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    std::unique_ptr<DatabaseHandle> handle;
    uint64_t generation;
    Clock::time_point since;
  };
  struct Handles {
    uint64_t generation = 0;  // raised when the database was found gone
    std::vector<Idle> idle;
  };

  HandlePool();
  std::string KeyOf(Backend backend, std::string_view connection_string) const;
  // Finishes the idle handles of key opened in generation or before.
  void Forget(const std::string& key, uint64_t generation);

  const uint64_t salt_;
  std::mutex mutex_;
  std::atomic<int64_t> in_use_{0};
  std::unordered_map<std::string, Handles> handles_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_HANDLE_POOL_H_
