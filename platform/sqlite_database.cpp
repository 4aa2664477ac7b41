#include "platform/sqlite_database.h"

#include <sqlite3.h>

#include <optional>

#include "platform/data_failures.h"
#include "platform/database_file.h"
#include "platform/group_commit.h"
#include "platform/like_pattern.h"
#include "platform/sqlite_bind.h"
#include "platform/sql_dialect.h"
#include "platform/statement_cache.h"
#include "values/failure.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr size_t kCachedStatements = 64;

[[noreturn]] void FailOpen(sqlite3* db, const std::string& why) {
  sqlite3_close_v2(db);
  throw Failure(kCannotConnect, "[SQLite] Cannot open the catalogue database: " + why);
}

// A column declared DATE, DATETIME, TIME or TIMESTAMP.
bool IsDateColumn(const char* declared) {
  if (!declared) return false;
  const std::string type = AsciiLower(declared);
  return type.find("date") != std::string::npos || type.find("time") != std::string::npos;
}

Variant ReadField(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return Variant::Null();
    case SQLITE_INTEGER:
      return Variant(static_cast<int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return Variant(sqlite3_column_double(stmt, column));
    default: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      std::string_view text(bytes ? bytes : "", sqlite3_column_bytes(stmt, column));
      if (IsDateColumn(sqlite3_column_decltype(stmt, column))) {
        if (auto date = Date::Parse(text)) return Variant(*date);
      }
      return Variant(text);
    }
  }
}

class SqliteDatabase : public DatabaseHandle {
 public:
  SqliteDatabase(sqlite3* db, std::string path, FileClaim claim, bool immutable,
                 std::shared_ptr<CatalogueWriter> writer)
      : claim_(std::move(claim)),
        db_(db),
        path_(std::move(path)),
        immutable_(immutable),
        writer_(std::move(writer)),
        cache_(kCachedStatements, [](sqlite3_stmt* s) { sqlite3_finalize(s); }) {}

  ~SqliteDatabase() override {
    cache_.Clear();
    sqlite3_close_v2(db_);
  }

  SqlDialect dialect() const override { return SqlDialect::kSqlite; }

  ResultSet Run(std::string_view sql, const std::vector<Variant>& params) override {
    sqlite3_stmt* stmt = Prepare(sql);
    // Leave the cached statement ready for its next use, however this ends.
    struct Reset {
      sqlite3_stmt* stmt;
      ~Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
      }
    } reset{stmt};

    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size())) {
      throw Failure(kWrongArguments, "[SQLite] The statement takes " +
                                         std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                         " parameters, " + std::to_string(params.size()) +
                                         " were given");
    }
    // A write outside a transaction of this handle's own goes to the
    // file's writer, which commits it with the writes of other requests.
    if (writer_ && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(db_)) {
      writer_->Write(sqlite3_sql(stmt), params);
      return {};
    }
    for (size_t i = 0; i < params.size(); ++i) Bind(stmt, static_cast<int>(i) + 1, params[i]);

    ResultSet result;
    const int columns = sqlite3_column_count(stmt);
    result.has_columns = columns > 0;
    for (int c = 0; c < columns; ++c) result.columns.emplace_back(sqlite3_column_name(stmt, c));
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail();
      auto& row = result.rows.emplace_back();
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) row.push_back(ReadField(stmt, c));
    }
    return result;
  }

  // The file the handle was opened on still stands under its name; read as
  // immutable, it must also be unchanged, since the handle would never see
  // a change.
  bool Reusable() const override {
    const std::optional<FileIdentity> now = FileIdentity::Of(path_);
    if (!now) return false;
    return immutable_ ? claim_.identity().Unchanged(*now) : claim_.identity().SameFile(*now);
  }

 private:
  [[noreturn]] void Fail() const {
    throw Failure(kStatementFailed, std::string("[SQLite] ") + sqlite3_errmsg(db_));
  }

  sqlite3_stmt* Prepare(std::string_view sql) {
    if (sqlite3_stmt* cached = cache_.Find(sql)) return cached;
    const std::string translated = TranslateSql(sql, SqlDialect::kSqlite);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, translated.c_str(), static_cast<int>(translated.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      Fail();
    }
    if (!stmt) throw Failure(kStatementFailed, "[SQLite] The statement text is empty");
    cache_.Insert(sql, stmt);
    return stmt;
  }

  void Bind(sqlite3_stmt* stmt, int index, const Variant& value) {
    if (BindVariant(stmt, index, value) != SQLITE_OK) Fail();
  }

  const FileClaim claim_;  // released after the database is closed
  sqlite3* db_;
  const std::string path_;
  const bool immutable_;
  const std::shared_ptr<CatalogueWriter> writer_;  // none: the handle writes for itself
  StatementCache<sqlite3_stmt*> cache_;
};

// Runs a pragma and returns the first field of its first row as text.
std::string Pragma(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  std::string value;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      value = text ? text : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) FailOpen(db, sqlite3_errstr(rc));
  return value;
}

std::string_view TextOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const int size = sqlite3_value_bytes(value);
  return text ? std::string_view(text, size) : std::string_view();
}

// LIKE with the pages' meaning (platform/like_pattern.h) in place of
// SQLite's own, which knows no "[...]" classes: "X like Y [escape Z]" calls
// like(Y, X [, Z]). A Null operand gives Null.
void Like(sqlite3_context* context, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;
  }
  std::optional<char32_t> escape;
  if (argc == 3) {
    const std::string_view given = TextOf(argv[2]);
    size_t end = 0;
    if (!given.empty()) escape = NextCodePoint(given, end);
    if (!escape || end != given.size()) {
      sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
      return;
    }
  }
  const std::string_view pattern = TextOf(argv[0]);
  sqlite3_result_int(context, LikeMatches(TextOf(argv[1]), pattern, escape) ? 1 : 0);
}

sqlite3* OpenFile(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) FailOpen(db, sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  for (int arguments : {2, 3}) {
    sqlite3_create_function_v2(db, "like", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               Like, nullptr, nullptr, nullptr);
  }
  return db;
}

// A WAL catalogue that the process may not write can be read only through
// its -shm file; when that is missing and cannot be made (the folder is not
// writable either), the first read fails as a write would.
bool CannotReadWithoutWriting(sqlite3* db) {
  const int rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  return (rc & 0xFF) == SQLITE_READONLY || (rc & 0xFF) == SQLITE_CANTOPEN;
}

// The URI of path opened read-only as a file nobody changes meanwhile.
std::string ImmutableUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?mode=ro&immutable=1";
}

}  // namespace

std::unique_ptr<DatabaseHandle> OpenSqliteDatabase(const std::string& path) {
  if (path.empty()) FailOpen(nullptr, "no database file is named");
  std::optional<FileClaim> claim = FileClaim::Take(path);
  if (!claim) {
    FailOpen(nullptr, FileIdentity::Of(path)
                          ? "the file was replaced; the handles on the old file are closing"
                          : sqlite3_errstr(SQLITE_CANTOPEN));
  }
  // Opening never changes the file: its journal mode was chosen when it was
  // made. A file the process may not write opens read-only, and the two
  // pages that write then fail their statement like any other.
  sqlite3* db = OpenFile(path, SQLITE_OPEN_READWRITE);
  bool immutable = false;
  if (sqlite3_db_readonly(db, "main") == 1 && CannotReadWithoutWriting(db)) {
    sqlite3_close_v2(db);
    db = OpenFile(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    immutable = true;
  } else {
    claim->UsesSideFiles();
  }
  const std::optional<FileIdentity> opened = FileIdentity::Of(path);
  if (!opened || !claim->identity().SameFile(*opened)) {
    FailOpen(db, "the file was replaced while it was being opened");
  }
  // An empty file would pass for a database without tables.
  if (Pragma(db, "pragma page_count") == "0") FailOpen(db, "the file holds no database");
  Pragma(db, "pragma synchronous=normal");
  // A file the process may not write keeps its writes to itself, to fail.
  std::shared_ptr<CatalogueWriter> writer =
      sqlite3_db_readonly(db, "main") == 0 ? WriterFor(path) : nullptr;
  return std::make_unique<SqliteDatabase>(db, path, std::move(*claim), immutable,
                                          std::move(writer));
}

}  // namespace zelvo
