// The driver layer under Connection and Recordset: one open database handle
// of a backend, with statements prepared once per handle, and the cursor
// that reads a statement's rows one at a time as the caller reaches them.
#ifndef ZELVO_PLATFORM_DATABASE_H_
#define ZELVO_PLATFORM_DATABASE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data_source.h"
#include "platform/sql_dialect.h"
#include "values/variant.h"

namespace zelvo {

class DatabaseHandle;

// The rows of one statement, read forward. Fields are typed from the
// columns: Null, integer, floating, text or date. A cursor belongs to the
// handle that opened it and is used on that handle's thread; once the
// handle closes its cursors (it goes back to the pool) the cursor is
// closed() and must not be called again.
class RowCursor {
 public:
  using Columns = std::shared_ptr<const std::vector<std::string>>;

  virtual ~RowCursor();
  RowCursor(const RowCursor&) = delete;
  RowCursor& operator=(const RowCursor&) = delete;

  // The column names; they stay readable after the cursor is closed.
  const std::vector<std::string>& columns() const { return *columns_; }
  const Columns& shared_columns() const { return columns_; }
  bool closed() const { return owner_ == nullptr; }

  // Steps to the next row; false once past the last one.
  virtual bool Next() = 0;
  // A field of the row the last Next stepped to.
  virtual Variant Field(size_t column) = 0;
  // The same field where the cursor holds its row in memory, valid until
  // the next call on the cursor; nullptr where it does not (call Field).
  virtual const Variant* HeldField(size_t /*column*/) { return nullptr; }
  // Back to before the first row (the statement runs again).
  virtual void Rewind() = 0;
  // The number of rows of the whole result, counted by the database
  // without fetching them; call it while the cursor stands on a row, so the
  // count sees the same state of the database as the rows.
  virtual int64_t CountRows() = 0;

 protected:
  // Registers the cursor with its handle.
  RowCursor(DatabaseHandle& owner, Columns columns);
  // Gives back what the cursor holds of its handle (its statement). Called
  // once, by Close; a cursor that holds a statement calls Close in its
  // destructor.
  virtual void Release() {}
  void Close();
  DatabaseHandle& owner() const { return *owner_; }

 private:
  friend class DatabaseHandle;
  DatabaseHandle* owner_;
  Columns columns_;  // shared with the prepared statement
};

// Every row of a statement, read at once.
struct ResultSet {
  bool has_columns = false;  // false for a statement that returns no rows at all
  std::vector<std::string> columns;
  std::vector<std::vector<Variant>> rows;
};

class DatabaseHandle {
 public:
  // A backend's destructor calls CloseCursors before it finishes anything.
  virtual ~DatabaseHandle();

  // Runs a statement in the pages' SQL Server dialect: the handle translates
  // it for its database, prepares it once and binds params to its "?" marks.
  // A statement that returns rows gives a cursor before its first row; one
  // that returns none (an update) has run to its end, or has been handed on
  // to be committed (AwaitWrites), and gives nullptr.
  virtual std::unique_ptr<RowCursor> Open(std::string_view sql,
                                          const std::vector<Variant>& params) = 0;
  // Runs a statement and reads its rows whole, as Connection.Execute does.
  // A handle may answer with the rows it read for the same text before, as
  // long as the database has not changed since.
  virtual std::unique_ptr<RowCursor> OpenRead(std::string_view sql);
  // False once the database behind the handle is known to be gone, so the
  // pool finishes the handle instead of lending it again. Asked as the
  // handle comes back to the pool: it costs no I/O.
  virtual bool Reusable() const { return true; }
  // Whether the database the handle opened is still the one its connection
  // string names: a catalogue file may have been replaced or deleted
  // meanwhile. Asked before an idle handle is lent again; it may look at
  // the file system.
  virtual bool StillCurrent() const { return true; }
  // The dialect of the database behind the handle.
  virtual SqlDialect dialect() const = 0;

  // From ShareReads to EndSharedReads the handle's reads see one state of
  // the database: the first read begins a read transaction that the later
  // ones join, instead of each statement beginning and ending its own. A
  // statement that returns no rows ends it first, but for a write handed on
  // to be committed later (AwaitWrites): a read of what that write changes
  // waits for it, beginning the shared read anew, so what is read after a
  // write includes the write. The handle lent to a page does this for that
  // page only (Connection), since a read transaction kept open holds back
  // the write-ahead log's checkpoint. A backend without such read
  // transactions ignores both.
  virtual void ShareReads() {}
  virtual void EndSharedReads() noexcept {}

  // Open may hand a write on to be committed later, by a writer of the
  // database's own, and let the caller go on meanwhile. This waits until
  // every such write is in the database (or kept, to be written there):
  // the handle lent to a page does so as the page gives it back, before the
  // page's answer goes out. A write the database refused is counted and
  // reported (CountStatementFailure), not thrown.
  virtual void AwaitWrites() noexcept {}

  // Closes every cursor still open on the handle.
  void CloseCursors();

  // Runs a statement and reads all its rows.
  ResultSet Run(std::string_view sql, const std::vector<Variant>& params);

 private:
  friend class RowCursor;
  // Takes a closing cursor off the open ones.
  void Forget(RowCursor* cursor);

  std::vector<RowCursor*> cursors_;
};

// A cursor over rows read before, which it may share with others.
class StoredRows : public RowCursor {
 public:
  using Rows = std::vector<std::vector<Variant>>;
  StoredRows(DatabaseHandle& owner, Columns columns, std::shared_ptr<const Rows> rows)
      : RowCursor(owner, std::move(columns)), rows_(std::move(rows)) {}
  StoredRows(DatabaseHandle& owner, Columns columns, Rows rows)
      : StoredRows(owner, std::move(columns), std::make_shared<const Rows>(std::move(rows))) {}

  bool Next() override { return ++current_ < rows_->size(); }
  Variant Field(size_t column) override { return *HeldField(column); }
  const Variant* HeldField(size_t column) override { return &(*rows_)[current_].at(column); }
  void Rewind() override { current_ = static_cast<size_t>(-1); }
  int64_t CountRows() override { return static_cast<int64_t>(rows_->size()); }

 private:
  std::shared_ptr<const Rows> rows_;
  size_t current_ = static_cast<size_t>(-1);
};

// Opens a new handle for a connection string; throws Failure when the
// database cannot be reached.
std::unique_ptr<DatabaseHandle> OpenDatabase(Backend backend, std::string_view connection_string);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_DATABASE_H_
