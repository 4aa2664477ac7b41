/*
 * Presents the rows of a statement, read through a cursor, and the rows the page has since
 * inserted as one sequence counted from 0. Open has Load take the cursor and try its first row;
 * after that position_ says where the page is, and the cursor is stepped or rewound to it when a
 * row is needed. AddNew and SetField gather a row in new_row_, which Update inserts with bound
 * values and then keeps in added_, behind the statement's rows. Opening, stepping, counting and
 * inserting run through Counted, so their failures are recorded before the page sees them.
 */
#include "platform/recordset.h"

#include <functional>
#include <limits>
#include <mutex>
#include <regex>
#include <unordered_map>

#include "platform/catalogue_failures.h"
#include "platform/connection.h"
#include "platform/data_failures.h"
#include "platform/database.h"
#include "platform/sql_dialect.h"
#include "values/failure.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

// Field names remembered per recordset, however the page spells them.
constexpr size_t kKnownNames = 32;

// A call on the catalogue for the recordset. A failure, which the page's
// error handling will absorb, is counted for the metrics and told to the
// server's own log (at most every few seconds).
template <class Call>
auto Counted(const Call& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& e) {
    CountStatementFailure(e.what());
    throw;
  }
}

// The table a "select ... from <table>" statement reads; "" for any other.
std::string ReadTableOf(std::string_view sql) {
  // The lazy middle part stops at the first "from" that a name follows, and it crosses line
  // breaks: "select a, b from jobs where c = 1" gives "jobs".
  static const std::regex kSelectFrom(R"(^\s*select\b[\s\S]*?\bfrom\s+([A-Za-z_][A-Za-z0-9_]*))",
                                      std::regex::icase);
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(sql.begin(), sql.end(), match, kSelectFrom)) return "";
  return match[1].str();
}

// The same, remembered for the first kRememberedStatements statements asked
// about: pages add rows through the same few statements on every request,
// and matching the expression, without regard to case, took a hundredth
// of search.asp's instructions.
constexpr size_t kRememberedStatements = 256;

// The lock is not held while the expression is matched, so two threads may both work out the same
// statement; they get the same table and emplace keeps the first. Once the map is full, further
// statements are matched on every call.
std::string TableOf(std::string_view sql) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::string> tables;
  {
    std::lock_guard lock(mutex);
    if (const auto it = tables.find(std::string(sql)); it != tables.end()) return it->second;
  }
  std::string table = ReadTableOf(sql);
  std::lock_guard lock(mutex);
  if (tables.size() < kRememberedStatements) tables.emplace(sql, table);
  return table;
}

}  // namespace

Recordset::Recordset() = default;

Recordset::~Recordset() = default;

void Recordset::Open(std::string_view sql, const Variant& active_connection, int cursor_type,
                     int lock_type, const std::vector<Variant>& params) {
  if (open_) throw Failure(kObjectOpen, "The recordset is already open");
  if (cursor_type < 0 || cursor_type > 3 || lock_type < 1 || lock_type > 4) {
    throw Failure(kWrongArguments, "Unknown cursor or lock type");
  }
  auto* connection = active_connection.is_object()
                         ? dynamic_cast<Connection*>(active_connection.object().get())
                         : nullptr;
  if (!connection) throw Failure(kWrongArguments, "The active connection is not a connection");
  Load([&] { return connection->handle().Open(sql, params); });
  // Without a cursor the recordset stays closed, and nothing of the connection or statement is
  // kept.
  if (!open_) return;
  connection_ = active_connection;
  updatable_ = lock_type == kLockOptimistic;
  if (updatable_) sql_ = sql;
}

void Recordset::Load(const std::function<std::unique_ptr<RowCursor>()>& open) {
  std::unique_ptr<RowCursor> cursor = Counted(open);
  if (!cursor) return;
  cursor_ = std::move(cursor);
  // The remembered indexes belong to the columns of the previous cursor.
  known_names_.clear();
  // -1 puts the cursor before its first row; -1 in statement_rows_ means the count is not yet
  // known. Both must be set before Reach.
  cursor_row_ = -1;
  cursor_done_ = false;
  statement_rows_ = -1;
  try {
    Reach(0);
  } catch (...) {
    cursor_.reset();
    throw;
  }
  position_ = 0;
  // Set last, so a failure while opening or fetching the first row leaves the recordset closed.
  open_ = true;
}

// Puts the cursor on the row at position, or returns false when the statement has no such row.
// With three rows and the cursor on row 1, StepTo(5) reads row 2, meets the end and sets
// statement_rows_ and cursor_row_ to 3. StepTo(1) then rewinds and reads forward twice.
bool Recordset::StepTo(int64_t position) const {
  // This test must precede the next one: at the end cursor_row_ equals statement_rows_, a position
  // that holds no row.
  if (statement_rows_ >= 0 && position >= statement_rows_) return false;
  if (position == cursor_row_) return true;
  if (position < cursor_row_) {
    Counted([&] { cursor_->Rewind(); });
    cursor_row_ = -1;
    cursor_done_ = false;
  }
  if (cursor_done_) return false;
  while (cursor_row_ < position) {
    if (!Counted([&] { return cursor_->Next(); })) {
      cursor_done_ = true;
      statement_rows_ = cursor_row_ + 1;
      cursor_row_ = statement_rows_;  // past the last row
      return false;
    }
    ++cursor_row_;
  }
  return true;
}

bool Recordset::HoldsBeyond(int64_t position) const {
  if (position < 0) return false;
  // Rows before the one the cursor stands on exist; there is no need to go back to them.
  if (position < cursor_row_ || Reach(position)) return true;
  // The failed step has fixed statement_rows_. With three statement rows and two added ones,
  // position 4 exists (1 < 2) and position 5 does not.
  return position - statement_rows_ < static_cast<int64_t>(added_.size());
}

int64_t Recordset::StatementRows() const {
  // For an empty result the attempt to reach row 0 already records a count of 0, so the cursor is
  // asked to count only when there are rows.
  if (statement_rows_ < 0 && Reach(0)) {
    statement_rows_ = Counted([&] { return cursor_->CountRows(); });
  }
  return statement_rows_;
}

// With no rows at all both Eof and Bof are true, wherever position_ stands.
bool Recordset::Eof() const {
  RequireOpen();
  return !Holds(0) || (position_ >= 0 && !Holds(position_));
}

bool Recordset::Bof() const {
  RequireOpen();
  return !Holds(0) || position_ < 0;
}

void Recordset::MoveNext() {
  if (Eof()) throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  ++position_;
  // Looks for the next row at once, so a failing fetch is reported by the move.
  Holds(position_);
}

void Recordset::Move(int64_t n) {
  RequireOpen();
  if (!Holds(0) || (n > 0 && Eof()) || (n < 0 && Bof())) {
    throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  }
  if (n > 0) {
    const int64_t target =
        n > std::numeric_limits<int64_t>::max() - position_ ? std::numeric_limits<int64_t>::max()
                                                            : position_ + n;
    // A move past the end stops just behind the last row, where Eof is true: from position 3 of
    // five rows, Move(10) gives 5.
    position_ = Holds(target) ? target : RecordCount();
  } else if (n < 0) {
    // From position 3, Move(-3) gives 0 and Move(-4) gives -1, where Bof is true. Comparing before
    // adding keeps a very large negative n from overflowing.
    position_ = n <= -(position_ + 1) ? -1 : position_ + n;
  }
}

int64_t Recordset::RecordCount() const {
  RequireOpen();
  return StatementRows() + static_cast<int64_t>(added_.size());
}

Variant Recordset::Bookmark() const {
  if (Bof() || Eof()) throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  // Bookmarks count from 1, positions from 0.
  return Variant(position_ + 1);
}

Variant Recordset::Field(std::string_view name) const {
  RequireOpen();
  return CurrentField(ColumnIndex(name));
}

Variant Recordset::Field(int64_t position) const {
  RequireOpen();
  if (position < 0 || position >= static_cast<int64_t>(cursor_->columns().size())) {
    throw Failure(kNoSuchField, "Item cannot be found in the collection");
  }
  return CurrentField(static_cast<size_t>(position));
}

void Recordset::SetField(std::string_view name, const Variant& value) {
  RequireOpen();
  if (!new_row_) throw Failure(kNotSupported, "Fields can only be written to a row started by AddNew");
  const size_t index = ColumnIndex(name);
  (*new_row_)[index] = value;
  // Tells a column set to Null, which the insert names, from one never set, which it leaves out.
  assigned_[index] = true;
}

void Recordset::AddNew() {
  RequireOpen();
  if (!updatable_ || Table().empty()) {
    throw Failure(kNotSupported, "The recordset does not take new rows");
  }
  // A row still pending is inserted first; if that fails, it stays pending and no new one is
  // started.
  if (new_row_) Update();
  const size_t columns = cursor_->columns().size();
  new_row_.emplace(columns, Variant::Null());
  assigned_.assign(columns, false);
}

void Recordset::Update() {
  RequireOpen();
  if (!updatable_) throw Failure(kNotSupported, "The recordset is read-only");
  if (!new_row_) return;
  const std::vector<std::string>& columns = cursor_->columns();
  std::string names;
  std::string marks;
  std::vector<Variant> values;
  for (size_t i = 0; i < columns.size(); ++i) {
    // With columns id, title and pay of which only the last two were set, marks becomes "?,?" and
    // the database fills in id.
    if (!assigned_[i]) continue;
    names += (values.empty() ? "" : ",") + QuotedName(columns[i]);
    marks += values.empty() ? "?" : ",?";
    values.push_back((*new_row_)[i]);
  }
  const std::string& table = Table();
  const std::string insert =
      values.empty() ? "insert into " + table + " default values"
                     : "insert into " + table + " (" + names + ") values (" + marks + ")";
  // If the insert throws, new_row_ and assigned_ are untouched, so the row is still pending.
  Counted([&] { return connection_.as<Connection>().handle().Run(insert, values); });
  StatementRows();  // the added row follows the statement's rows, whatever the insert changed
  // The kept copy holds what the page set; columns left to the database read as Null in it.
  added_.push_back(std::move(*new_row_));
  new_row_.reset();
  position_ = RecordCount() - 1;
}

// Drops a pending row without inserting it. Closing a recordset that is not open throws.
void Recordset::Close() {
  RequireOpen();
  open_ = false;
  updatable_ = false;
  sql_.clear();
  table_.reset();
  connection_ = Variant();
  cursor_.reset();
  added_.clear();
  position_ = 0;
  new_row_.reset();
  assigned_.clear();
}

// Worked out once per Open; an empty name is remembered too, since table_ is then set.
const std::string& Recordset::Table() {
  if (!table_) table_ = TableOf(sql_);
  return *table_;
}

void Recordset::RequireOpen() const {
  // open_ is tested first because cursor_ is null while the recordset is closed.
  if (!open_ || cursor_->closed()) {
    throw Failure(kObjectClosed, "Operation is not allowed when the object is closed");
  }
}

// Exact spellings are looked up first, then the columns without regard to case; of columns with
// equal names the first wins. "Title" and "TITLE" take an entry each, and once the list is full
// other spellings are still found by the scan.
size_t Recordset::ColumnIndex(std::string_view name) const {
  for (const auto& [known, index] : known_names_) {
    if (known == name) return index;
  }
  const std::vector<std::string>& columns = cursor_->columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!EqualsIgnoreCase(columns[i], name)) continue;
    if (known_names_.size() < kKnownNames) known_names_.emplace_back(name, i);
    return i;
  }
  throw Failure(kNoSuchField, "Item cannot be found in the collection");
}

Variant Recordset::CurrentField(size_t index) const {
  if (const Variant* held = HeldCurrentField(index)) return *held;
  return CursorField(index);
}

Variant Recordset::CursorField(size_t index) const { return cursor_->Field(index); }

// Points at the value where it is stored, so the pointer must not outlive a move, Update or Close.
// A null result makes CurrentField read the value from the cursor instead. A pending new row hides
// the current one.
const Variant* Recordset::HeldCurrentField(size_t index) const {
  if (new_row_) return &(*new_row_)[index];
  if (!Holds(position_)) throw Failure(kNoCurrentRecord, "Either BOF or EOF is True");
  if (Reach(position_)) return cursor_->HeldField(index);
  // With three statement rows, position 4 is added_[1].
  return &added_[static_cast<size_t>(position_ - statement_rows_)][index];
}

}  // namespace zelvo
