// Binding a value to a "?" mark of an SQLite statement: Empty and Null as
// NULL, numbers and truth values as numbers, text as text, a date as its
// ISO text.
#ifndef ZELVO_PLATFORM_SQLITE_BIND_H_
#define ZELVO_PLATFORM_SQLITE_BIND_H_

#include <sqlite3.h>

#include "values/variant.h"

namespace zelvo {

// The SQLite result code; throws Failure for an object, which no statement
// can take.
int BindVariant(sqlite3_stmt* stmt, int index, const Variant& value);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SQLITE_BIND_H_
