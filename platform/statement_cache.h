// The idle prepared statements of one database handle, by the SQL text the
// pages wrote. A statement is taken out while a cursor runs it and put back
// when the cursor is done, so two cursors never share one and the cache
// never finishes a statement in use; its text keeps its place meanwhile, so
// the statements a page runs every time cost no allocation. Holds at most
// `capacity` texts; one more finishes the statement used least recently
// (pages put movie numbers into their SQL text, so the set is open-ended).
// Statement is the backend's prepared statement; destroying it finishes it.
#ifndef ZELVO_PLATFORM_STATEMENT_CACHE_H_
#define ZELVO_PLATFORM_STATEMENT_CACHE_H_

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zelvo {

template <class Statement>
class StatementCache {
 public:
  explicit StatementCache(size_t capacity) : capacity_(capacity) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The idle statement prepared for sql, taken out of the cache; nullptr
  // when there is none.
  std::unique_ptr<Statement> Take(std::string_view sql) {
    auto it = index_.find(sql);
    if (it == index_.end()) return nullptr;
    return std::move(it->second->second);
  }

  // Keeps statement for sql as used most recently. When an idle statement
  // for sql is cached already (two cursors ran the same text at once), the
  // one given back is finished instead.
  void Put(std::string_view sql, std::unique_ptr<Statement> statement) {
    if (auto it = index_.find(sql); it != index_.end()) {
      const auto entry = it->second;
      if (entry->second) return;
      entry->second = std::move(statement);
      order_.splice(order_.begin(), order_, entry);
      return;
    }
    order_.emplace_front(std::string(sql), std::move(statement));
    index_.emplace(order_.front().first, order_.begin());
    if (order_.size() > capacity_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

  // Finishes every idle statement.
  void Clear() {
    index_.clear();
    order_.clear();
  }

 private:
  // The statement is null while a cursor has it.
  using Entry = std::pair<std::string, std::unique_ptr<Statement>>;
  size_t capacity_;
  std::list<Entry> order_;
  // Keys view the strings held by order_'s entries.
  std::unordered_map<std::string_view, typename std::list<Entry>::iterator> index_;
};

// Runs give_back when the scope ends, however it is left: hands a statement
// taken out of the cache back to it.
template <class GiveBack>
class GiveBackOnExit {
 public:
  explicit GiveBackOnExit(GiveBack give_back) : give_back_(std::move(give_back)) {}
  ~GiveBackOnExit() { give_back_(); }
  GiveBackOnExit(const GiveBackOnExit&) = delete;
  GiveBackOnExit& operator=(const GiveBackOnExit&) = delete;

 private:
  GiveBack give_back_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_STATEMENT_CACHE_H_
