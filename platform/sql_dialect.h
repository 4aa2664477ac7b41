// The SQL the pages write is SQL Server's. A handle whose database speaks
// another dialect translates the few forms the pages use:
//   select top N ...                 -> select ... limit N
//   getdate()                        -> the database's current local time
//   year(x), month(x), day(x)        -> the database's date-part functions
// and turns the today test
//   year(dateandtime)=year(getdate()) and month(dateandtime)=month(getdate())
//   and day(dateandtime)=day(getdate())
// (any case, any spacing) into the equivalent range from today's start to
// tomorrow's start, so an index on dateandtime serves it. For PostgreSQL,
// "x [not] like p" keeps the pages' meaning (platform/postgres_like.h), and
// a bracketed name ("[where]", "[ID]") becomes the quoted lower-case name
// its table was made with ("where", "id").
// For SQLite, count(articleid) becomes count(*): articleid is the movie
// table's integer key, which is never Null, and SQLite answers count(*) from
// the sizes of the table's pages instead of reading every row.
// Text inside string literals and quoted names is never touched. The translation depends only
// on the text, so a translated statement can be prepared once and reused.
#ifndef ZELVO_PLATFORM_SQL_DIALECT_H_
#define ZELVO_PLATFORM_SQL_DIALECT_H_

#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

enum class SqlDialect {
  kSqlServer,  // the pages' own dialect: nothing is translated
  kSqlite,
  kPostgres,
};

std::string TranslateSql(std::string_view sql, SqlDialect dialect);

// The statement that counts the rows sql returns (sql already in the
// database's dialect). A trailing order by cannot change the count and is
// left out, so that the database may count through an index; one that a
// row limit (top, limit, offset, fetch) depends on is kept.
std::string CountingSql(std::string_view sql);

// A statement whose rows can be read again from their keys alone: "select *
// from T [where ...] order by K [asc|desc]" (sql in SQLite's dialect), with
// no join, grouping, compound or row limit at its top level, so that its rows
// are rows of T, in the order of K. If K is T's integer key, `keys` gives
// the keys of the same rows in the same order.
struct KeyedSql {
  std::string table;
  std::string key;
  std::string keys;  // "select K from T ..."
};
// nullopt when sql is not of that form; whether K is T's key it cannot tell.
std::optional<KeyedSql> KeyedForm(std::string_view sql);

// name as a quoted identifier, "name" with its double quotes doubled, which
// every dialect the catalogue speaks reads as that name.
std::string QuotedName(std::string_view name);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SQL_DIALECT_H_
