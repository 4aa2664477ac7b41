// The process-wide pool of open database handles, kept per backend and
// connection string. Thread-safe. The pool keys its handles by the string
// with the password replaced by a salted digest, so it keeps no password.
#ifndef ZELVO_PLATFORM_HANDLE_POOL_H_
#define ZELVO_PLATFORM_HANDLE_POOL_H_

#include <atomic>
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
  PooledHandle(std::string key, std::unique_ptr<DatabaseHandle> handle)
      : key(std::move(key)), handle(std::move(handle)) {}
  ~PooledHandle();
  PooledHandle(const PooledHandle&) = delete;
  PooledHandle& operator=(const PooledHandle&) = delete;

  std::string key;
  std::unique_ptr<DatabaseHandle> handle;
};

class HandlePool {
 public:
  static HandlePool& Instance();

  // An idle handle for the connection string that is still reusable, or a
  // freshly opened one when none is. Throws Failure when a fresh one cannot be opened.
  std::unique_ptr<PooledHandle> Acquire(Backend backend, std::string_view connection_string);

  // Takes a lent handle back; one that is no longer reusable is finished.
  void Release(const std::string& key, std::unique_ptr<DatabaseHandle> handle);

  // Handles lent and not yet given back.
  int64_t InUse() const { return in_use_.load(std::memory_order_relaxed); }

 private:
  HandlePool();
  std::string KeyOf(Backend backend, std::string_view connection_string) const;

  const uint64_t salt_;
  std::mutex mutex_;
  std::atomic<int64_t> in_use_{0};
  std::unordered_map<std::string, std::vector<std::unique_ptr<DatabaseHandle>>> idle_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_HANDLE_POOL_H_
