// Which database client stands behind the connection objects the pages create.
#ifndef ZELVO_PLATFORM_DATA_SOURCE_H_
#define ZELVO_PLATFORM_DATA_SOURCE_H_

namespace zelvo {

enum class Backend {
  kSqlite,  // the connection string's `database` is the path of an SQLite file
  kOdbc,    // the connection string goes to the ODBC driver manager as it is
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_DATA_SOURCE_H_
