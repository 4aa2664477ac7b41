// Writing rows that carry their own numbers into a catalogue table whose
// number column is an identity: SQL Server takes such rows only with
// identity_insert on (for one table at a time), and PostgreSQL's identity
// must afterwards move past the largest number, so that rows added later
// without a number (a referrer, an episode) do not collide with them. SQLite
// needs neither.
#ifndef ZELVO_SCHEMA_NUMBERED_ROWS_H_
#define ZELVO_SCHEMA_NUMBERED_ROWS_H_

#include <string>

#include "platform/database.h"

namespace zelvo {

class NumberedRows {
 public:
  // Prepares table (one of kCatalogueTables) for rows with their numbers.
  NumberedRows(DatabaseHandle& db, std::string table);
  // Turns identity_insert off again when Finish was not reached.
  ~NumberedRows();
  NumberedRows(const NumberedRows&) = delete;
  NumberedRows& operator=(const NumberedRows&) = delete;

  // After the rows: the table numbers its own rows again, past the largest.
  void Finish();

 private:
  DatabaseHandle& db_;
  std::string table_;
  bool finished_ = false;
};

}  // namespace zelvo

#endif  // ZELVO_SCHEMA_NUMBERED_ROWS_H_
