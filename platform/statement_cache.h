// The prepared statements of one database handle, by the SQL text the pages
// wrote. Holds at most `capacity` statements; taking one in beyond that
// finishes the one used least recently (pages put movie numbers into their
// SQL text, so the set of texts is open-ended).
#ifndef ZELVO_PLATFORM_STATEMENT_CACHE_H_
#define ZELVO_PLATFORM_STATEMENT_CACHE_H_

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zelvo {

template <class Statement>
class StatementCache {
 public:
  using Finish = std::function<void(Statement)>;

  StatementCache(size_t capacity, Finish finish) : capacity_(capacity), finish_(std::move(finish)) {}
  ~StatementCache() { Clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement cached for sql, marked as used most recently; nullptr-like
  // Statement{} when there is none.
  Statement Find(std::string_view sql) {
    auto it = index_.find(std::string(sql));
    if (it == index_.end()) return Statement{};
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }

  // Keeps statement for sql (which must not be cached yet).
  void Insert(std::string_view sql, Statement statement) {
    order_.emplace_front(std::string(sql), statement);
    index_.emplace(order_.front().first, order_.begin());
    while (order_.size() > capacity_) {
      finish_(order_.back().second);
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

  // Finishes every statement.
  void Clear() {
    for (auto& entry : order_) finish_(entry.second);
    order_.clear();
    index_.clear();
  }

 private:
  using Entry = std::pair<std::string, Statement>;
  size_t capacity_;
  Finish finish_;
  std::list<Entry> order_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_STATEMENT_CACHE_H_
