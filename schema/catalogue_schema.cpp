/*
 * Makes the catalogue's tables from the dialect's script in one of two ways. A new SQLite file is
 * reserved on disk first and then gets the whole script in one call. An open database gets it
 * statement by statement inside a Transaction, whose destructor rolls back when one throws.
 */
#include "schema/catalogue_schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/data_failures.h"
#include "platform/transaction.h"
#include "schema/catalogue_ddl.h"
#include "values/failure.h"

namespace zelvo {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw Failure(kCannotConnect, "Cannot create the catalogue " + path + ": " + why);
}

}  // namespace

void CreateCatalogue(const std::string& path) {
  // O_EXCL: an existing file is never taken over, even one made meanwhile.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) Fail(path, errno == EEXIST ? "the file already exists" : std::strerror(errno));
  ::close(fd);

  // sqlite3_exec takes many statements at once, so begin and commit can wrap the script.
  const std::string script =
      "begin;\n" + std::string(CatalogueScript(SqlDialect::kSqlite)) + "\ncommit;\n";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* message = nullptr;
  // SQLite cannot switch to WAL inside a transaction, so this comes before the script's begin.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, &message);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
  // Copied before the message is freed; a failed open sets no message, so the code's own text
  // serves.
  const std::string why = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    ::unlink(path.c_str());
    Fail(path, why);
  }
}

bool HasCatalogueTables(DatabaseHandle& db) {
  try {
    // The condition matches no row, so only the statement's success counts.
    db.Run("select 1 from learning where 1=0", {});
    return true;
  } catch (const Failure&) {
    return false;
  }
}

void CreateCatalogueTables(DatabaseHandle& db) {
  if (HasCatalogueTables(db)) {
    throw Failure(kStatementFailed, "The database already has the catalogue's tables");
  }
  Transaction transaction(db);
  for (const std::string& statement : ScriptStatements(CatalogueScript(db.dialect()))) {
    db.Run(statement, {});
  }
  transaction.Commit();
}

}  // namespace zelvo
