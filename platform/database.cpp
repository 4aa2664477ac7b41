/*
 * Ties cursors to the handle that opened them and reads results whole. A cursor joins its handle's
 * list when constructed and leaves it when closed or destroyed, so CloseCursors can reach those
 * still open. OpenRead and Run both drain a cursor from Open, one returning the rows as a new
 * cursor, the other as a plain struct.
 */
#include "platform/database.h"

#include <algorithm>

#include "platform/connection_string.h"
#include "platform/odbc_database.h"
#include "platform/sqlite_database.h"

namespace zelvo {

RowCursor::RowCursor(DatabaseHandle& owner, Columns columns)
    : owner_(&owner), columns_(std::move(columns)) {
  owner.cursors_.push_back(this);
}

RowCursor::~RowCursor() {
  if (owner_) owner_->Forget(this);
}

void RowCursor::Close() {
  if (!owner_) return;
  // Release may still need the owner, so that is cleared last; a second Close then does nothing.
  Release();
  owner_->Forget(this);
  owner_ = nullptr;
}

DatabaseHandle::~DatabaseHandle() = default;

void DatabaseHandle::CloseCursors() {
  while (!cursors_.empty()) cursors_.back()->Close();
}

void DatabaseHandle::Forget(RowCursor* cursor) {
  // A handle has few cursors open at once.
  *std::find(cursors_.begin(), cursors_.end(), cursor) = cursors_.back();
  // The last entry has filled the gap, so order is not kept: removing A from [A, B, C] leaves [C,
  // B].
  cursors_.pop_back();
}

std::unique_ptr<RowCursor> DatabaseHandle::OpenRead(std::string_view sql) {
  std::unique_ptr<RowCursor> cursor = Open(sql, {});
  if (!cursor) return nullptr;
  std::vector<std::vector<Variant>> rows;
  const size_t columns = cursor->columns().size();
  while (cursor->Next()) {
    auto& row = rows.emplace_back();
    row.reserve(columns);
    for (size_t c = 0; c < columns; ++c) row.push_back(cursor->Field(c));
  }
  return std::make_unique<StoredRows>(*this, cursor->shared_columns(), std::move(rows));
}

ResultSet DatabaseHandle::Run(std::string_view sql, const std::vector<Variant>& params) {
  ResultSet result;
  std::unique_ptr<RowCursor> cursor = Open(sql, params);
  // Here has_columns stays false, which tells a statement without a result from a query that found
  // zero rows.
  if (!cursor) return result;
  result.has_columns = true;
  result.columns = cursor->columns();
  while (cursor->Next()) {
    auto& row = result.rows.emplace_back();
    row.reserve(result.columns.size());
    for (size_t c = 0; c < result.columns.size(); ++c) row.push_back(cursor->Field(c));
  }
  return result;
}

std::unique_ptr<DatabaseHandle> OpenDatabase(Backend backend, std::string_view connection_string) {
  if (backend == Backend::kOdbc) return OpenOdbcDatabase(connection_string);
  return OpenSqliteDatabase(ConnectionString(connection_string).Get("database"));
}

}  // namespace zelvo
