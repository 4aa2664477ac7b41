#include "platform/odbc_database.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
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

// One bound parameter's value, kept alive until the statement has run.
struct BoundValue {
  std::u16string text;
  int64_t integer = 0;
  double floating = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  SQLLEN indicator = 0;
};

class OdbcDatabase : public DatabaseHandle {
 public:
  OdbcDatabase(SQLHDBC dbc, SqlDialect dialect, int statement_seconds)
      : dbc_(dbc),
        dialect_(dialect),
        statement_seconds_(statement_seconds),
        cache_(kCachedStatements, [](SQLHSTMT s) { SQLFreeHandle(SQL_HANDLE_STMT, s); }) {}

  ~OdbcDatabase() override {
    cache_.Clear();
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }

  bool Reusable() const override { return !connection_lost_; }
  SqlDialect dialect() const override { return dialect_; }

  ResultSet Run(std::string_view sql, const std::vector<Variant>& params) override {
    if (connection_lost_) {
      throw Failure(kStatementFailed,
                    "[ODBC] The catalogue's connection was lost or a statement ran out of time");
    }
    SQLHSTMT stmt = Prepare(sql);
    struct Reset {
      SQLHSTMT stmt;
      ~Reset() {
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
      }
    } reset{stmt};

    std::vector<BoundValue> values(params.size());
    for (size_t i = 0; i < params.size(); ++i) Bind(stmt, i, params[i], values[i]);

    const SQLRETURN rc = SQLExecute(stmt);
    if (!Succeeded(rc) && rc != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, stmt);

    ResultSet result;
    SQLSMALLINT columns = 0;
    if (!Succeeded(SQLNumResultCols(stmt, &columns))) Fail(SQL_HANDLE_STMT, stmt);
    result.has_columns = columns > 0;
    if (!result.has_columns) return result;
    std::vector<SQLSMALLINT> types(columns);
    std::vector<SQLSMALLINT> scales(columns);
    for (SQLSMALLINT c = 0; c < columns; ++c) {
      SQLCHAR name[256] = {};
      SQLSMALLINT length = 0;
      SQLULEN size = 0;
      SQLSMALLINT nullable = 0;
      if (!Succeeded(SQLDescribeCol(stmt, c + 1, name, sizeof name, &length, &types[c], &size,
                                    &scales[c], &nullable))) {
        Fail(SQL_HANDLE_STMT, stmt);
      }
      result.columns.emplace_back(reinterpret_cast<char*>(name));
    }
    for (;;) {
      const SQLRETURN fetched = SQLFetch(stmt);
      if (fetched == SQL_NO_DATA) break;
      if (!Succeeded(fetched)) Fail(SQL_HANDLE_STMT, stmt);
      auto& row = result.rows.emplace_back();
      row.reserve(columns);
      for (SQLSMALLINT c = 0; c < columns; ++c) {
        row.push_back(ReadField(stmt, c + 1, types[c], scales[c]));
      }
    }
    return result;
  }

 private:
  [[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle) {
    Diagnostics diag = ReadDiagnostics(type, handle);
    // Once the database is gone or too slow, the rest of the page's
    // statements fail at once instead of each waiting its time-out again;
    // the pool then finishes the handle.
    if (diag.connection_lost || diag.timed_out) connection_lost_ = true;
    throw Failure(kStatementFailed, "[ODBC] " + diag.text);
  }

  SQLHSTMT Prepare(std::string_view sql) {
    if (SQLHSTMT cached = cache_.Find(sql)) return cached;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) Fail(SQL_HANDLE_DBC, dbc_);
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(statement_seconds_)), 0);
    const std::u16string text = Utf8ToUtf16(TranslateSql(sql, dialect_));
    if (!Succeeded(SQLPrepareW(stmt, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())),
                               static_cast<SQLINTEGER>(text.size())))) {
      struct Free {
        SQLHSTMT stmt;
        ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, stmt); }
      } free{stmt};
      Fail(SQL_HANDLE_STMT, stmt);
    }
    cache_.Insert(sql, stmt);
    return stmt;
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
  StatementCache<SQLHSTMT> cache_;
};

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
  const std::u16string text = Utf8ToUtf16(connection_string);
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
