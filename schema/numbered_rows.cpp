/*
 * Switches a table to rows with given numbers and back, by dialect: the constructor prepares,
 * Finish restores, and the destructor steps in when Finish did not complete.
 */
#include "schema/numbered_rows.h"

#include "values/failure.h"

namespace zelvo {

namespace {

// The table's identity column; only two tables have a name of their own for it.
std::string NumberColumn(const std::string& table) {
  if (table == "learning") return "articleid";
  if (table == "type") return "typeid";
  return "id";
}

}  // namespace

NumberedRows::NumberedRows(DatabaseHandle& db, std::string table)
    : db_(db), table_(std::move(table)) {
  if (db_.dialect() == SqlDialect::kSqlServer) db_.Run("set identity_insert " + table_ + " on", {});
}

NumberedRows::~NumberedRows() {
  if (finished_ || db_.dialect() != SqlDialect::kSqlServer) return;
  try {
    db_.Run("set identity_insert " + table_ + " off", {});
  } catch (const Failure&) {
    // The session is gone, and its setting with it.
  }
}

void NumberedRows::Finish() {
  const std::string column = NumberColumn(table_);
  switch (db_.dialect()) {
    case SqlDialect::kSqlServer:
      db_.Run("set identity_insert " + table_ + " off", {});
      break;
    case SqlDialect::kPostgres:
      // With 300 as the largest number the next row gets 301; an empty table starts at 1, as false
      // means the value is not yet used.
      db_.Run("select setval(pg_get_serial_sequence('" + table_ + "', '" + column +
                  "'), coalesce(max(" + column + "), 0) + 1, false) from " + table_,
              {});
      break;
    case SqlDialect::kSqlite:
      break;
  }
  // Set last, so when Finish throws the destructor still tries to turn the setting off.
  finished_ = true;
}

}  // namespace zelvo
