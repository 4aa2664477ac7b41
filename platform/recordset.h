// The recordset object the pages create as "ADODB.Recordset".
//
// `Open` runs the statement on an open Connection and keeps every row of the
// result, so `RecordCount` is the true count, as the keyset cursor gives it.
// A statement that returns no rows (an update) leaves the recordset closed.
// Failures carry the data-access numbers: 3704 closed, 3705 already open,
// 3021 no current record (BOF or EOF), 3265 no such field, 3001 wrong
// arguments, 3251 not supported (writes on a read-only recordset).
#ifndef ZELVO_PLATFORM_RECORDSET_H_
#define ZELVO_PLATFORM_RECORDSET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/variant.h"

namespace zelvo {

class Connection;
class DatabaseHandle;

// Published cursor and lock type values.
inline constexpr int kOpenKeyset = 1;
inline constexpr int kOpenStatic = 3;
inline constexpr int kLockReadOnly = 1;
inline constexpr int kLockOptimistic = 3;

class Recordset : public Object {
 public:
  Recordset() = default;
  ~Recordset() override = default;

  // Runs sql on the connection held by active_connection (a Variant holding
  // a Connection). Each "?" in sql takes the next of params, bound as a
  // parameter, never spliced into the text. The few SQL Server forms the
  // pages use (top N, getdate(), year(), month(), day()) are translated for
  // the database behind the connection.
  void Open(std::string_view sql, const Variant& active_connection, int cursor_type,
            int lock_type, const std::vector<Variant>& params = {});

  bool is_open() const { return open_; }
  bool Eof() const;
  bool Bof() const;
  void MoveNext();
  // Moves n records on from the current one; past the last the recordset is at EOF.
  void Move(int64_t n);
  int64_t RecordCount() const;
  // The position of the current record, 1 for the first.
  Variant Bookmark() const;

  // The current record's field by name (any case) or by position from 0.
  Variant Field(std::string_view name) const;
  Variant Field(int64_t position) const;
  // Writes a field of the new row started by AddNew (optimistic lock only).
  void SetField(std::string_view name, const Variant& value);

  // Starts a new row (all fields Null); Update stores it into the table the
  // recordset was opened from.
  void AddNew();
  void Update();

  void Close();

 private:
  friend class Connection;  // Execute fills a recordset of its own handle

  // Runs sql on db and keeps its rows; leaves the recordset closed when the
  // statement returns no columns.
  void Load(DatabaseHandle& db, std::string_view sql, const std::vector<Variant>& params);
  void RequireOpen() const;
  size_t ColumnIndex(std::string_view name) const;
  const std::vector<Variant>& CurrentRow() const;

  bool open_ = false;
  bool updatable_ = false;
  std::string table_;  // the table a "select ... from <table>" reads, for Update
  Variant connection_;
  std::vector<std::string> columns_;
  std::vector<std::vector<Variant>> rows_;
  int64_t position_ = 0;  // 0-based; rows_.size() is EOF, -1 is BOF
  std::optional<std::vector<Variant>> new_row_;
  std::vector<bool> assigned_;  // which fields of new_row_ SetField wrote
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_RECORDSET_H_
