/*
 * Picks the schema script of a dialect and cuts a script into statements, gathering its lines
 * until one ends with a semicolon.
 */
#include "schema/catalogue_ddl.h"

#include "values/utf8.h"

namespace zelvo {

namespace schema_sql {
extern const std::string_view k_sqlite;
extern const std::string_view k_postgresql;
extern const std::string_view k_sqlserver;
}  // namespace schema_sql

std::string_view CatalogueScript(SqlDialect dialect) {
  switch (dialect) {
    case SqlDialect::kSqlite:
      return schema_sql::k_sqlite;
    case SqlDialect::kPostgres:
      return schema_sql::k_postgresql;
    case SqlDialect::kSqlServer:
      break;
  }
  return schema_sql::k_sqlserver;
}

std::vector<std::string> ScriptStatements(std::string_view script) {
  std::vector<std::string> statements;
  std::string current;
  while (!script.empty()) {
    const size_t end = script.find('\n');
    std::string_view line = TrimBlanks(script.substr(0, end));
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    // Comments are dropped before the test for ";", so a comment that ends with one closes no
    // statement.
    if (line.empty() || line.starts_with("--")) continue;
    const bool last = line.ends_with(';');
    if (last) line.remove_suffix(1);
    if (!current.empty()) current += '\n';
    current += line;
    // A moved-from string has unspecified content, so it is cleared before the next statement is
    // gathered.
    if (last) statements.push_back(std::move(current)), current.clear();
  }
  // A last statement that lacks its ";" is kept.
  if (!TrimBlanks(current).empty()) statements.push_back(std::move(current));
  return statements;
}

}  // namespace zelvo
