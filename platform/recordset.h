// The recordset object the pages create as "ADODB.Recordset".
//
// `Open` runs the statement on an open Connection and reads only as far as
// the page goes: the first row at once, each further row when a move
// reaches it, so a loop that leaves after N rows has read N rows.
// `RecordCount` is the true count, as the keyset cursor gives it, counted by
// the database without reading the rows; `Move` and `Bookmark` work on
// positions. A statement that returns no rows (an update) leaves the
// recordset closed. Closing the connection closes its recordsets.
// Failures carry the data-access numbers: 3704 closed, 3705 already open,
// 3021 no current record (BOF or EOF), 3265 no such field, 3001 wrong
// arguments, 3251 not supported (writes on a read-only recordset).
#ifndef ZELVO_PLATFORM_RECORDSET_H_
#define ZELVO_PLATFORM_RECORDSET_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/variant.h"

namespace zelvo {

class Connection;
class RowCursor;

// Published cursor and lock type values.
inline constexpr int kOpenKeyset = 1;
inline constexpr int kOpenStatic = 3;
inline constexpr int kLockReadOnly = 1;
inline constexpr int kLockOptimistic = 3;

class Recordset : public Object {
 public:
  Recordset();
  ~Recordset() override;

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
  // Calls use with the current record's field of that name, as Field would
  // give it, without a copy where the recordset holds the row in memory.
  template <class Use>
  void UseField(std::string_view name, Use&& use) const {
    RequireOpen();
    const size_t index = ColumnIndex(name);
    if (const Variant* held = HeldCurrentField(index)) {
      use(*held);
    } else {
      use(CursorField(index));
    }
  }
  // Writes a field of the new row started by AddNew (optimistic lock only).
  void SetField(std::string_view name, const Variant& value);

  // Starts a new row (all fields Null); Update stores it into the table the
  // recordset was opened from.
  void AddNew();
  void Update();

  void Close();

 private:
  friend class Connection;  // Execute fills a recordset of its own handle

  // Stands on the first row of the cursor that open gives; leaves the
  // recordset closed when there is none (the statement returns no rows).
  void Load(const std::function<std::unique_ptr<RowCursor>()>& open);
  void RequireOpen() const;
  size_t ColumnIndex(std::string_view name) const;
  // Steps the cursor to the row at position of the statement's rows; false
  // when the statement has fewer rows. A page asks for the row the cursor
  // stands on many times over (Eof, each field, MoveNext): that is answered
  // here, the rest by StepTo.
  bool Reach(int64_t position) const {
    return (position == cursor_row_ && !cursor_done_) || StepTo(position);
  }
  bool StepTo(int64_t position) const;
  // True when position holds a record: a statement row or an added one.
  // The rows up to the one the cursor stands on are there, the usual case.
  bool Holds(int64_t position) const {
    return (position >= 0 && position <= cursor_row_ && !cursor_done_) || HoldsBeyond(position);
  }
  bool HoldsBeyond(int64_t position) const;
  // The number of the statement's rows.
  int64_t StatementRows() const;
  Variant CurrentField(size_t index) const;
  // The current field where the recordset holds it (a new or added row, or
  // a row the cursor holds); nullptr for a row to be read from the cursor.
  const Variant* HeldCurrentField(size_t index) const;
  // The current field read from the cursor, where HeldCurrentField gave none.
  Variant CursorField(size_t index) const;

  // The table an updatable recordset's "select ... from <table>" reads, for
  // Update; "" for any other statement. Read from its text when first needed.
  const std::string& Table();

  bool open_ = false;
  bool updatable_ = false;
  std::string sql_;  // of an updatable recordset
  std::optional<std::string> table_;
  Variant connection_;
  std::unique_ptr<RowCursor> cursor_;
  mutable int64_t cursor_row_ = -1;  // the statement row the cursor stands on
  mutable bool cursor_done_ = false;  // the cursor has passed its last row
  mutable int64_t statement_rows_ = -1;  // the count once known
  std::vector<std::vector<Variant>> added_;  // rows stored by Update, after the others
  int64_t position_ = 0;  // 0-based; -1 is BOF, the count of records is EOF
  std::optional<std::vector<Variant>> new_row_;
  std::vector<bool> assigned_;  // which fields of new_row_ SetField wrote
  // The field names the page asked for, as it spelled them, with their
  // columns: a page reads the same few fields of every row.
  mutable std::vector<std::pair<std::string, size_t>> known_names_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_RECORDSET_H_
