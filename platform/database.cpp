#include "platform/database.h"

#include "platform/connection_string.h"
#include "platform/odbc_database.h"
#include "platform/sqlite_database.h"

namespace zelvo {

std::unique_ptr<DatabaseHandle> OpenDatabase(Backend backend, std::string_view connection_string) {
  if (backend == Backend::kOdbc) return OpenOdbcDatabase(connection_string);
  return OpenSqliteDatabase(ConnectionString(connection_string).Get("database"));
}

}  // namespace zelvo
