// Which tables and columns an SQLite statement reads and changes, as
// SQLite's authorizer reports them while it prepares the statement (the
// work of triggers included).
#ifndef ZELVO_PLATFORM_SQLITE_ACCESS_H_
#define ZELVO_PLATFORM_SQLITE_ACCESS_H_

#include <string>
#include <vector>

struct sqlite3;

namespace zelvo {

// A column of a table; an empty column stands for the table's rows alone
// (what "count(*)" reads).
struct TableColumn {
  std::string table;
  std::string column;
  bool operator==(const TableColumn&) const = default;
};

struct StatementAccess {
  std::vector<TableColumn> reads;
  std::vector<std::string> rows_changed;  // tables that may gain or lose rows
  std::vector<TableColumn> updated;       // columns whose values may change
  // The statement does something else the lists cannot say: changes the
  // schema, runs a pragma, attaches a file...
  bool other = false;

  bool empty() const {
    return reads.empty() && rows_changed.empty() && updated.empty() && !other;
  }
  bool operator==(const StatementAccess&) const = default;

  // Whether running this statement may change what a read of `read` finds.
  bool MayChange(const TableColumn& read) const;
  // Whether it may change what any of `reads` finds.
  bool MayChangeAny(const std::vector<TableColumn>& reads) const;
};

// Records what the statements prepared on db while it lives access; one
// recorder per connection at a time.
class AccessRecorder {
 public:
  explicit AccessRecorder(sqlite3* db);
  ~AccessRecorder();
  AccessRecorder(const AccessRecorder&) = delete;
  AccessRecorder& operator=(const AccessRecorder&) = delete;

  // What was recorded so far; the recorder starts again empty.
  StatementAccess Take();

 private:
  static int Authorize(void* self, int action, const char* a, const char* b, const char* database,
                       const char* trigger);

  sqlite3* db_;
  StatementAccess access_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SQLITE_ACCESS_H_
