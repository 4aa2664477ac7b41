#include "platform/handle_pool.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

#include "platform/connection_string.h"
#include "platform/stderr_report.h"
#include "values/failure.h"

namespace zelvo {

namespace {

// A database server may have restarted while a handle sat idle this long.
constexpr auto kTryAfterIdle = std::chrono::seconds(1);
// A catalogue that goes away fails many handles at once; one line in this
// time is enough.
constexpr auto kReportEvery = std::chrono::seconds(10);

}  // namespace

PooledHandle::~PooledHandle() {
  if (handle) HandlePool::Instance().Release(*this);
}

HandlePool& HandlePool::Instance() {
  static HandlePool pool;
  return pool;
}

HandlePool::HandlePool()
    : salt_((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()) {}

std::string HandlePool::KeyOf(Backend backend, std::string_view connection_string) const {
  // A thread asks for the same connection string on every page: the key
  // it made last is kept, with what it was made from.
  struct Made {
    Backend backend;
    std::string connection_string;
    std::string key;
  };
  thread_local std::optional<Made> last;
  if (last && last->backend == backend && last->connection_string == connection_string) {
    return last->key;
  }
  const ConnectionString parsed(connection_string);
  const size_t digest =
      std::hash<std::string>{}(std::to_string(salt_) + '\0' + parsed.Password());
  std::string key = (backend == Backend::kOdbc ? "odbc:" : "sqlite:") +
                    parsed.CanonicalWithPassword(std::to_string(digest));
  last = Made{backend, std::string(connection_string), key};
  return key;
}

std::unique_ptr<PooledHandle> HandlePool::Acquire(Backend backend,
                                                  std::string_view connection_string) {
  std::string key = KeyOf(backend, connection_string);
  uint64_t generation;
  for (;;) {
    Idle idle;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Handles& handles = handles_[key];
      generation = handles.generation;
      if (handles.idle.empty()) break;
      idle = std::move(handles.idle.back());
      handles.idle.pop_back();
    }
    if (!idle.handle->Reusable()) continue;
    // A catalogue file replaced or deleted: the handle is finished, and so
    // is every other handle on the old file, idle or lent (as it comes
    // back), since none of them may stay open while one opens the new file.
    // Looked at here only, once a page, and not again as the handle comes
    // back: asking the file system is a good part of a short page's time.
    if (!idle.handle->StillCurrent()) {
      Forget(key, idle.generation);
      continue;
    }
    if (backend == Backend::kOdbc && Clock::now() - idle.since >= kTryAfterIdle) {
      try {
        idle.handle->Run("select 1", {});
      } catch (const Failure& failure) {
        ReportAtMostEvery("catalogue-lost", kReportEvery,
                          std::string("the catalogue's connection was lost: ") +
                              failure.description());
        Forget(key, idle.generation);
        continue;
      }
    }
    in_use_.fetch_add(1, std::memory_order_relaxed);
    return std::make_unique<PooledHandle>(std::move(key), idle.generation, std::move(idle.handle));
  }
  auto fresh = std::make_unique<PooledHandle>(std::move(key), generation,
                                              OpenDatabase(backend, connection_string));
  in_use_.fetch_add(1, std::memory_order_relaxed);
  return fresh;
}

void HandlePool::Release(PooledHandle& lent) {
  in_use_.fetch_sub(1, std::memory_order_relaxed);
  std::unique_ptr<DatabaseHandle> handle = std::move(lent.handle);
  if (!handle->Reusable()) {
    ReportAtMostEvery("catalogue-lost", kReportEvery,
                      "the catalogue's connection was lost; the next request opens a new one");
    handle.reset();
    Forget(lent.key, lent.generation);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Handles& handles = handles_[lent.key];
  if (lent.generation < handles.generation) return;
  handles.idle.push_back({std::move(handle), lent.generation, Clock::now()});
}

void HandlePool::Forget(const std::string& key, uint64_t generation) {
  std::vector<Idle> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Handles& handles = handles_[key];
    if (handles.generation <= generation) handles.generation = generation + 1;
    auto stale = std::partition(handles.idle.begin(), handles.idle.end(),
                                [&](const Idle& idle) { return idle.generation > generation; });
    std::move(stale, handles.idle.end(), std::back_inserter(finished));
    handles.idle.erase(stale, handles.idle.end());
  }
  // `finished` closes the handles here, outside the lock.
}

}  // namespace zelvo
