// The catalogue's tables and indexes as plain SQL, one script per kind of
// database: schema/sql/sqlite.sql, postgresql.sql and sqlserver.sql, compiled
// into the component as they stand.
#ifndef ZELVO_SCHEMA_CATALOGUE_DDL_H_
#define ZELVO_SCHEMA_CATALOGUE_DDL_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/sql_dialect.h"

namespace zelvo {

// The whole script for a database that speaks dialect.
std::string_view CatalogueScript(SqlDialect dialect);

// The statements of a script, without their ";", for handles that run one
// statement at a time. A statement ends at a ";" that ends its line; lines
// beginning with "--" are comments.
std::vector<std::string> ScriptStatements(std::string_view script);

}  // namespace zelvo

#endif  // ZELVO_SCHEMA_CATALOGUE_DDL_H_
