// A DatabaseHandle on an SQLite catalogue file.
//
// Opens an existing database (never creates one, never changes its journal
// mode) with a busy timeout, so concurrent writers wait for each other
// instead of failing. A file the process may not write is opened read-only:
// reading pages work, writing statements fail. When even reading would need
// a file beside it that cannot be made, the catalogue is read as immutable.
// The handle stays reusable while the path names the file it opened (and,
// read as immutable, while that file is unchanged). Pages of the file are
// read in place from one map of it that the whole process shares; each
// handle's page cache holds little but the pages read from the log.
// Statements are translated to SQLite's dialect and prepared once per
// handle; only the first statement of a text is run.
// LIKE has the pages' meaning (platform/like_pattern.h).
// Cursors step their statement as the rows are read. The count of a result
// is taken with count(*), and the small results that Connection.Execute
// reads (the counters) are read once: both are remembered for as long as
// the file's data version stays the same, which any commit changes, or
// while what they read is unchanged. So are the rows of a listing of up to
// 1,024 rows that the statement's last cursor read to its end. A listing
// of one table in the order of its integer key (KeyedForm in
// platform/sql_dialect.h) whose statement stepped over many rows for each
// one it gave (a title search) remembers the keys of the rows read, as the
// counts are remembered, and is read again from them, each row by its key
// as it now stands.
// Fields: NULL is Null, INTEGER an integer, REAL a floating number, TEXT
// text, except that text in a column declared as a date or time that reads
// as a date is a Date.
#ifndef ZELVO_PLATFORM_SQLITE_DATABASE_H_
#define ZELVO_PLATFORM_SQLITE_DATABASE_H_

#include <memory>
#include <string>

#include "platform/database.h"

namespace zelvo {

// Throws Failure (kCannotConnect) when path is missing or not a database;
// the description does not name the path.
std::unique_ptr<DatabaseHandle> OpenSqliteDatabase(const std::string& path);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SQLITE_DATABASE_H_
