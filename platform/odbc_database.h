// A DatabaseHandle through the ODBC driver manager.
//
// The connection string goes to the driver as it is. The handle asks the
// database for its name and translates the pages' SQL for PostgreSQL and
// SQLite (SQL Server takes it unchanged). Statements are prepared once per
// handle; parameters are bound. Fields: NULL is Null, integer columns give
// integers, floating and scaled numeric columns floating numbers, date and
// timestamp columns Dates, everything else text.
#ifndef ZELVO_PLATFORM_ODBC_DATABASE_H_
#define ZELVO_PLATFORM_ODBC_DATABASE_H_

#include <memory>
#include <string_view>

#include "platform/database.h"

namespace zelvo {

// Throws Failure (kCannotConnect) when the driver cannot connect; the
// description holds neither the connection string nor its password.
std::unique_ptr<DatabaseHandle> OpenOdbcDatabase(std::string_view connection_string);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_ODBC_DATABASE_H_
