#include "platform/handle_pool.h"

#include <functional>
#include <random>

#include "platform/connection_string.h"

namespace zelvo {

PooledHandle::~PooledHandle() {
  if (handle) HandlePool::Instance().Release(key, std::move(handle));
}

HandlePool& HandlePool::Instance() {
  static HandlePool pool;
  return pool;
}

HandlePool::HandlePool()
    : salt_((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()) {}

std::string HandlePool::KeyOf(Backend backend, std::string_view connection_string) const {
  const ConnectionString parsed(connection_string);
  const size_t digest =
      std::hash<std::string>{}(std::to_string(salt_) + '\0' + parsed.Password());
  return (backend == Backend::kOdbc ? "odbc:" : "sqlite:") +
         parsed.CanonicalWithPassword(std::to_string(digest));
}

std::unique_ptr<PooledHandle> HandlePool::Acquire(Backend backend,
                                                  std::string_view connection_string) {
  std::string key = KeyOf(backend, connection_string);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = idle_.find(key);
    // A handle whose database went away while it was idle (a catalogue file
    // replaced or deleted) is finished, not lent.
    while (it != idle_.end() && !it->second.empty()) {
      std::unique_ptr<DatabaseHandle> handle = std::move(it->second.back());
      it->second.pop_back();
      if (handle->Reusable()) {
        in_use_.fetch_add(1, std::memory_order_relaxed);
        return std::make_unique<PooledHandle>(std::move(key), std::move(handle));
      }
    }
  }
  auto fresh = std::make_unique<PooledHandle>(std::move(key),
                                              OpenDatabase(backend, connection_string));
  in_use_.fetch_add(1, std::memory_order_relaxed);
  return fresh;
}

void HandlePool::Release(const std::string& key, std::unique_ptr<DatabaseHandle> handle) {
  in_use_.fetch_sub(1, std::memory_order_relaxed);
  if (!handle->Reusable()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  idle_[key].push_back(std::move(handle));
}

}  // namespace zelvo
