// The driver layer under Connection and Recordset: one open database handle
// of a backend, with statements prepared once per handle.
#ifndef ZELVO_PLATFORM_DATABASE_H_
#define ZELVO_PLATFORM_DATABASE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_source.h"
#include "platform/sql_dialect.h"
#include "values/variant.h"

namespace zelvo {

// The rows of one statement, fields typed from the columns: Null, integer,
// floating, text or date.
struct ResultSet {
  bool has_columns = false;  // false for a statement that returns no rows at all
  std::vector<std::string> columns;
  std::vector<std::vector<Variant>> rows;
};

class DatabaseHandle {
 public:
  virtual ~DatabaseHandle() = default;
  // Runs a statement in the pages' SQL Server dialect: the handle translates
  // it for its database, prepares it once and binds params to its "?" marks.
  virtual ResultSet Run(std::string_view sql, const std::vector<Variant>& params) = 0;
  // False once the database behind the handle is known to be gone, so the
  // pool finishes the handle instead of lending it again.
  virtual bool Reusable() const { return true; }
  // The dialect of the database behind the handle.
  virtual SqlDialect dialect() const = 0;
};

// Opens a new handle for a connection string; throws Failure when the
// database cannot be reached.
std::unique_ptr<DatabaseHandle> OpenDatabase(Backend backend, std::string_view connection_string);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_DATABASE_H_
