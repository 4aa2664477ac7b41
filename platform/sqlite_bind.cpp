/*
 * Picks the sqlite3_bind call that fits a Variant's kind and returns its result code for the
 * caller to check.
 */
#include "platform/sqlite_bind.h"

#include <string>

#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {

int BindVariant(sqlite3_stmt* stmt, int index, const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::kEmpty:
    case Variant::Kind::kNull:
      return sqlite3_bind_null(stmt, index);
    case Variant::Kind::kInteger:
      return sqlite3_bind_int64(stmt, index, value.integer_value());
    case Variant::Kind::kDouble:
      return sqlite3_bind_double(stmt, index, value.double_value());
    case Variant::Kind::kBoolean:
      return sqlite3_bind_int(stmt, index, value.bool_value() ? 1 : 0);
    case Variant::Kind::kText:
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so value need not outlive
      // it.
      return sqlite3_bind_text(stmt, index, value.text_value().data(),
                               static_cast<int>(value.text_value().size()), SQLITE_TRANSIENT);
    case Variant::Kind::kDate: {
      const std::string text = value.date_value().IsoText();
      // The copy is essential here: text is destroyed on return, before the statement is stepped.
      return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    }
    case Variant::Kind::kObject:
      break;
  }
  // Reached for an object, with nothing bound at index.
  throw Failure(kWrongArguments, "[SQLite] An object cannot be a statement parameter");
}

}  // namespace zelvo
