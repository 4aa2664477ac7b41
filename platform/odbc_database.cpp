#include "platform/odbc_database.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/connection_string.h"
#include "platform/data_failures.h"
#include "platform/database_timeouts.h"
#include "platform/sql_dialect.h"
#include "platform/statement_cache.h"
#include "platform/utf16.h"
#include "values/failure.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager uses UTF-16 wide text");

constexpr size_t kCachedStatements = 64;
constexpr SQLULEN kLongTextUnits = 4000;  // longer text is bound as a long type

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The process's ODBC environment. It is never freed: pooled handles may be
// finished during exit, after any static owner would be gone.
SQLHENV Environment() {
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)) ||
        !Succeeded(SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
      throw Failure(kCannotConnect, "[ODBC] The driver manager cannot be started");
    }
    return e;
  }();
  return env;
}

// The diagnostic records of a handle, "[state] message" each, and whether
// one reports a broken connection (state class 08) or a statement that ran
// out of time (HYT00, HYT01, or PostgreSQL's 57014 for its statement_timeout).
struct Diagnostics {
  std::string text;
  bool connection_lost = false;
  bool timed_out = false;
};

Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  Diagnostics diag;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message,
                                 &length))) {
      break;
    }
    if (!diag.text.empty()) diag.text += ' ';
    diag.text += '[';
    diag.text += reinterpret_cast<char*>(state);
    diag.text += "] ";
    diag.text += reinterpret_cast<char*>(message);
    const std::string_view code(reinterpret_cast<char*>(state));
    if (code.starts_with("08")) diag.connection_lost = true;
    if (code == "HYT00" || code == "HYT01" || code == "57014") diag.timed_out = true;
  }
  if (diag.text.empty()) diag.text = "no diagnostic given";
  return diag;
}

// text with every occurrence of each secret replaced.
std::string Redacted(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
      text.replace(at, secret.size(), "(hidden)");
      at += 8;
    }
  }
  return text;
}

SqlDialect DetectDialect(SQLHDBC dbc) {
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  if (!Succeeded(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length))) {
    return SqlDialect::kSqlServer;
  }
  const std::string dbms = AsciiLower(reinterpret_cast<char*>(name));
  if (dbms.find("postgres") != std::string::npos) return SqlDialect::kPostgres;
  if (dbms.find("sqlite") != std::string::npos) return SqlDialect::kSqlite;
  return SqlDialect::kSqlServer;
}

// One bound parameter's value, kept alive while the statement may run.
struct BoundValue {
  std::u16string text;
  int64_t integer = 0;
  double floating = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  SQLLEN indicator = 0;
};

// A prepared statement; its result columns are described at the first run.
struct OdbcStatement {
  explicit OdbcStatement(SQLHSTMT handle) : stmt(handle) {}
  ~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt); }
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  SQLHSTMT stmt;
  bool described = false;
  RowCursor::Columns columns;
  std::vector<SQLSMALLINT> types;
  std::vector<SQLSMALLINT> scales;
};

class OdbcCursor;

class OdbcDatabase : public DatabaseHandle {
 public:
  OdbcDatabase(SQLHDBC dbc, SqlDialect dialect, int statement_seconds)
      : dbc_(dbc),
        dialect_(dialect),
        statement_seconds_(statement_seconds),
        one_statement_(OneActiveStatement(dbc)),
        cache_(kCachedStatements) {}

  ~OdbcDatabase() override {
    CloseCursors();
    cache_.Clear();
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }

  bool Reusable() const override { return !connection_lost_; }
  SqlDialect dialect() const override { return dialect_; }

  std::unique_ptr<RowCursor> Open(std::string_view sql, const std::vector<Variant>& params) override;

  // An idle prepared statement for key: from the cache, or prepared from
  // the text (in the database's dialect) that text() gives.
  template <class Text>
  std::unique_ptr<OdbcStatement> Acquire(std::string_view key, Text text) {
    if (auto cached = cache_.Take(key)) return cached;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) Fail(SQL_HANDLE_DBC, dbc_);
    auto st = std::make_unique<OdbcStatement>(stmt);
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(statement_seconds_)), 0);
    const std::u16string wide = Utf8ToUtf16(text());
    if (!Succeeded(SQLPrepareW(stmt, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(wide.c_str())),
                               static_cast<SQLINTEGER>(wide.size())))) {
      Fail(SQL_HANDLE_STMT, stmt);
    }
    return st;
  }

  // Closes st's result and keeps it for the next use of key.
  void GiveBack(std::string_view key, std::unique_ptr<OdbcStatement> st) {
    SQLFreeStmt(st->stmt, SQL_CLOSE);
    SQLFreeStmt(st->stmt, SQL_RESET_PARAMS);
    cache_.Put(key, std::move(st));
  }

  // Binds params (kept alive in values) and runs st; describes its columns
  // at its first run.
  void Execute(OdbcStatement& st, const std::vector<Variant>& params,
               std::vector<BoundValue>& values) {
    values.assign(params.size(), BoundValue{});
    for (size_t i = 0; i < params.size(); ++i) Bind(st.stmt, i, params[i], values[i]);
    Rerun(st);
    if (!st.described) Describe(st);
  }

  void Rerun(OdbcStatement& st) {
    SQLFreeStmt(st.stmt, SQL_CLOSE);
    const SQLRETURN rc = SQLExecute(st.stmt);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, st.stmt);
  }

  // Fetches the next row into row; false past the last.
  bool Fetch(OdbcStatement& st, std::vector<Variant>& row) {
    const SQLRETURN fetched = SQLFetch(st.stmt);
    if (fetched == SQL_NO_DATA) return false;
    if (!Succeeded(fetched)) Fail(SQL_HANDLE_STMT, st.stmt);
    row.clear();
    for (size_t c = 0; c < st.types.size(); ++c) {
      row.push_back(ReadField(st.stmt, static_cast<SQLUSMALLINT>(c + 1), st.types[c], st.scales[c]));
    }
    return true;
  }

  // The number of rows sql returns, counted by the database.
  int64_t CountRows(std::string_view sql, const std::vector<Variant>& params) {
    const std::string key = "count\n" + std::string(sql);
    std::unique_ptr<OdbcStatement> st =
        Acquire(key, [&] { return CountingSql(TranslateSql(sql, dialect_)); });
    GiveBackOnExit idle([&] { GiveBack(key, std::move(st)); });
    std::vector<BoundValue> values;
    Execute(*st, params, values);
    std::vector<Variant> row;
    if (!Fetch(*st, row) || row.empty()) {
      throw Failure(kStatementFailed, "[ODBC] The count of the rows was not returned");
    }
    return row[0].is_null() ? 0 : row[0].integer_value();
  }

 private:
  static bool OneActiveStatement(SQLHDBC dbc) {
    SQLUSMALLINT most = 0;
    if (!Succeeded(SQLGetInfo(dbc, SQL_MAX_CONCURRENT_ACTIVITIES, &most, sizeof most, nullptr))) {
      return true;
    }
    return most != 0 && most < 2;
  }

  [[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle) {
    Diagnostics diag = ReadDiagnostics(type, handle);
    // Once the database is gone or too slow, the rest of the page's
    // statements fail at once instead of each waiting its time-out again;
    // the pool then finishes the handle.
    if (diag.connection_lost || diag.timed_out) connection_lost_ = true;
    throw Failure(kStatementFailed, "[ODBC] " + diag.text);
  }

  void Describe(OdbcStatement& st) {
    SQLSMALLINT columns = 0;
    if (!Succeeded(SQLNumResultCols(st.stmt, &columns))) Fail(SQL_HANDLE_STMT, st.stmt);
    auto names = std::make_shared<std::vector<std::string>>();
    st.types.assign(columns, 0);
    st.scales.assign(columns, 0);
    for (SQLSMALLINT c = 0; c < columns; ++c) {
      SQLCHAR name[256] = {};
      SQLSMALLINT length = 0;
      SQLULEN size = 0;
      SQLSMALLINT nullable = 0;
      if (!Succeeded(SQLDescribeCol(st.stmt, c + 1, name, sizeof name, &length, &st.types[c],
                                    &size, &st.scales[c], &nullable))) {
        Fail(SQL_HANDLE_STMT, st.stmt);
      }
      names->emplace_back(reinterpret_cast<char*>(name));
    }
    st.columns = std::move(names);
    st.described = true;
  }

  void Bind(SQLHSTMT stmt, size_t index, const Variant& value, BoundValue& bound) {
    const auto number = static_cast<SQLUSMALLINT>(index + 1);
    SQLRETURN rc;
    switch (value.kind()) {
      case Variant::Kind::kEmpty:
      case Variant::Kind::kNull:
        bound.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                              nullptr, 0, &bound.indicator);
        break;
      case Variant::Kind::kInteger:
      case Variant::Kind::kBoolean:
        bound.integer = value.kind() == Variant::Kind::kInteger ? value.integer_value()
                                                                : (value.bool_value() ? 1 : 0);
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              &bound.integer, 0, nullptr);
        break;
      case Variant::Kind::kDouble:
        bound.floating = value.double_value();
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                              &bound.floating, 0, nullptr);
        break;
      case Variant::Kind::kText: {
        bound.text = Utf8ToUtf16(value.text_value());
        bound.indicator = static_cast<SQLLEN>(bound.text.size() * sizeof(char16_t));
        const SQLULEN units = bound.text.empty() ? 1 : bound.text.size();
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                              units > kLongTextUnits ? SQL_WLONGVARCHAR : SQL_WVARCHAR, units, 0,
                              bound.text.data(), bound.indicator, &bound.indicator);
        break;
      }
      case Variant::Kind::kDate: {
        const Date d = value.date_value();
        bound.timestamp = {static_cast<SQLSMALLINT>(d.year), static_cast<SQLUSMALLINT>(d.month),
                           static_cast<SQLUSMALLINT>(d.day),  static_cast<SQLUSMALLINT>(d.hour),
                           static_cast<SQLUSMALLINT>(d.minute), static_cast<SQLUSMALLINT>(d.second),
                           0};
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                              SQL_TYPE_TIMESTAMP, 19, 0, &bound.timestamp, 0, nullptr);
        break;
      }
      default:
        throw Failure(kWrongArguments, "[ODBC] An object cannot be a statement parameter");
    }
    if (!Succeeded(rc)) Fail(SQL_HANDLE_STMT, stmt);
  }

  Variant ReadField(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLSMALLINT scale) {
    SQLLEN indicator = 0;
    switch (type) {
      case SQL_TYPE_TIMESTAMP:
      case SQL_TIMESTAMP:
      case SQL_TYPE_DATE:
      case SQL_DATE: {
        SQL_TIMESTAMP_STRUCT ts{};
        Get(stmt, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
        if (indicator == SQL_NULL_DATA) return Variant::Null();
        return Variant(Date{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second});
      }
      case SQL_BIT:
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
        return ReadInteger(stmt, column);
      case SQL_NUMERIC:
      case SQL_DECIMAL:
        if (scale == 0) return ReadInteger(stmt, column);
        [[fallthrough]];
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE: {
        double value = 0;
        Get(stmt, column, SQL_C_DOUBLE, &value, 0, &indicator);
        if (indicator == SQL_NULL_DATA) return Variant::Null();
        return Variant(value);
      }
      default:
        return ReadText(stmt, column);
    }
  }

  Variant ReadInteger(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLLEN indicator = 0;
    int64_t value = 0;
    Get(stmt, column, SQL_C_SBIGINT, &value, 0, &indicator);
    if (indicator == SQL_NULL_DATA) return Variant::Null();
    return Variant(value);
  }

  // Text of any length, read in pieces.
  Variant ReadText(SQLHSTMT stmt, SQLUSMALLINT column) {
    std::u16string text;
    char16_t buffer[2048];
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!Succeeded(rc)) Fail(SQL_HANDLE_STMT, stmt);
      if (indicator == SQL_NULL_DATA) return Variant::Null();
      const size_t room = sizeof buffer / sizeof buffer[0] - 1;
      const bool whole = indicator != SQL_NO_TOTAL &&
                         static_cast<size_t>(indicator) / sizeof(char16_t) <= room;
      text.append(buffer, whole ? static_cast<size_t>(indicator) / sizeof(char16_t) : room);
      if (whole) break;
    }
    return Variant(Utf16ToUtf8(text));
  }

  void Get(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT c_type, SQLPOINTER target,
           SQLLEN size, SQLLEN* indicator) {
    if (!Succeeded(SQLGetData(stmt, column, c_type, target, size, indicator))) {
      Fail(SQL_HANDLE_STMT, stmt);
    }
  }

  SQLHDBC dbc_;
  SqlDialect dialect_;
  int statement_seconds_;
  bool connection_lost_ = false;
  bool one_statement_;  // the driver runs one statement at a time on a connection
  StatementCache<OdbcStatement> cache_;
};

// Fetches its statement's rows as the recordset reads them.
class OdbcCursor : public RowCursor {
 public:
  OdbcCursor(OdbcDatabase& db, std::string sql, std::unique_ptr<OdbcStatement> st,
             std::vector<Variant> params, std::vector<BoundValue> values)
      : RowCursor(db, st->columns),
        db_(&db),
        sql_(std::move(sql)),
        st_(std::move(st)),
        params_(std::move(params)),
        values_(std::move(values)) {}

  ~OdbcCursor() override { Close(); }

  bool Next() override { return db_->Fetch(Statement(), row_); }

  Variant Field(size_t column) override {
    Statement();
    return row_.at(column);
  }

  void Rewind() override { db_->Rerun(Statement()); }

  int64_t CountRows() override {
    Statement();
    return db_->CountRows(sql_, params_);
  }

  void Release() override { db_->GiveBack(sql_, std::move(st_)); }

 private:
  OdbcStatement& Statement() const {
    if (closed()) throw Failure(kObjectClosed, "Operation is not allowed when the object is closed");
    return *st_;
  }

  OdbcDatabase* db_;
  std::string sql_;
  std::unique_ptr<OdbcStatement> st_;
  std::vector<Variant> params_;
  std::vector<BoundValue> values_;  // the bound parameters, for a rerun
  std::vector<Variant> row_;
};

std::unique_ptr<RowCursor> OdbcDatabase::Open(std::string_view sql,
                                              const std::vector<Variant>& params) {
  if (connection_lost_) {
    throw Failure(kStatementFailed,
                  "[ODBC] The catalogue's connection was lost or a statement ran out of time");
  }
  std::unique_ptr<OdbcStatement> st = Acquire(sql, [&] { return TranslateSql(sql, dialect_); });
  GiveBackOnExit idle([&] {
    if (st) GiveBack(sql, std::move(st));
  });
  std::vector<BoundValue> values;
  Execute(*st, params, values);
  if (st->columns->empty()) return nullptr;
  if (one_statement_) {
    // The next statement can run only once this result is read whole.
    std::vector<std::vector<Variant>> rows;
    for (std::vector<Variant> row; Fetch(*st, row);) rows.push_back(row);
    return std::make_unique<StoredRows>(*this, st->columns, std::move(rows));
  }
  return std::make_unique<OdbcCursor>(*this, std::string(sql), std::move(st), params,
                                      std::move(values));
}

// Whether the driver the connection string names is FreeTDS's: named by its
// library's path, or registered with the driver manager under a name whose
// "Driver=" entry is that library.
bool NamesFreeTds(const std::string& driver) {
  const auto is_freetds = [](std::string_view path) {
    return path.find("libtdsodbc") != std::string_view::npos;
  };
  if (driver.empty()) return false;
  if (is_freetds(driver)) return true;
  const std::string wanted = AsciiLower(driver);
  SQLCHAR name[256];
  SQLCHAR attributes[2048];
  SQLSMALLINT name_length = 0;
  SQLSMALLINT attributes_length = 0;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
    if (!Succeeded(SQLDrivers(Environment(), direction, name, sizeof name, &name_length, attributes,
                              sizeof attributes, &attributes_length))) {
      return false;
    }
    if (AsciiLower(reinterpret_cast<const char*>(name)) != wanted) continue;
    // The attributes are "key=value" texts, each ended by a NUL.
    for (const char* entry = reinterpret_cast<const char*>(attributes); *entry;
         entry += std::strlen(entry) + 1) {
      if (AsciiLower(std::string_view(entry).substr(0, 7)) == "driver=") return is_freetds(entry);
    }
    return false;
  }
}

// The connection string as it goes to the driver manager. FreeTDS left to
// find the TDS version itself tries 7.4 and, when no answer comes, falls back
// to the pre-7.0 login on a new connection, where the login time-out is not
// armed: a server that takes the connection and never answers then holds the
// connect for ever (and that older login carries the password unencrypted).
// So for FreeTDS a string that names no version gets 7.4 (SQL Server 2012 and
// later, as freetds.conf is set up), with which the driver fails cleanly when
// the login time-out runs out; a server that needs another version says so
// with its own "TDS_Version=".
std::string ForDriver(std::string_view connection_string, const ConnectionString& parsed) {
  std::string text(connection_string);
  if (!parsed.Get("tds_version").empty() || !NamesFreeTds(parsed.Get("driver"))) return text;
  if (!text.empty() && text.back() != ';') text += ';';
  return text + "TDS_Version=7.4;";
}

}  // namespace

std::unique_ptr<DatabaseHandle> OpenOdbcDatabase(std::string_view connection_string) {
  const ConnectionString parsed(connection_string);
  const std::vector<std::string> secrets = {std::string(connection_string), parsed.Password()};
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc))) {
    throw Failure(kCannotConnect, "[ODBC] " + ReadDiagnostics(SQL_HANDLE_ENV, Environment()).text);
  }
  const DatabaseTimeouts timeouts = CurrentDatabaseTimeouts();
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeouts.connect_seconds)), 0);
  const std::u16string text = Utf8ToUtf16(ForDriver(connection_string, parsed));
  const SQLRETURN rc =
      SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())),
                        static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                        SQL_DRIVER_NOPROMPT);
  if (!Succeeded(rc)) {
    const std::string why = Redacted(ReadDiagnostics(SQL_HANDLE_DBC, dbc).text, secrets);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    throw Failure(kCannotConnect, "[ODBC] Cannot connect to the catalogue database: " + why);
  }
  return std::make_unique<OdbcDatabase>(dbc, DetectDialect(dbc), timeouts.statement_seconds);
}

}  // namespace zelvo
