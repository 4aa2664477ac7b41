#include "platform/sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/catalogue_failures.h"
#include "platform/data_failures.h"
#include "platform/database_file.h"
#include "platform/group_commit.h"
#include "platform/like_pattern.h"
#include "platform/shared_file_map.h"
#include "platform/sqlite_bind.h"
#include "platform/sql_dialect.h"
#include "platform/sqlite_access.h"
#include "platform/statement_cache.h"
#include "values/failure.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr size_t kCachedStatements = 64;
constexpr size_t kRememberedCounts = 256;
// Results of Connection.Execute (the counters) up to this many rows are
// remembered, for as many texts.
constexpr size_t kRememberedReadRows = 16;
constexpr size_t kRememberedReads = 64;
// A listing the statement's last cursor read to its end, of up to this
// many rows (every movie of a category on a catalogue of a few thousand)
// and bytes, is remembered with its rows, up to kRememberedListingsBytes in
// all for the handle: there is one handle per page thread. The bytes are
// counted as the fields' values and texts take them.
constexpr size_t kRememberedListingRows = 1024;
constexpr size_t kRememberedListingBytes = size_t{256} << 10;
constexpr size_t kRememberedListingsBytes = size_t{1} << 20;
// The keys of the rows a statement of one table gave are remembered up to
// this many rows, for as many statements with their parameters.
constexpr size_t kRememberedKeys = 4096;
constexpr size_t kRememberedKeySets = 256;
// The rows read by their keys are remembered with the fields read, up to
// this many bytes for the handle (counted as for a listing): the results of
// a title search are a few dozen rows of a few hundred bytes, and the same
// movies come back in the next searches. Every page thread has a handle:
// with 128 KiB, zelvo-serve took 4.6 MiB more under allmovie.asp on 30,000
// movies once title searches had run.
constexpr size_t kRememberedRowsBytes = size_t{64} << 10;
// Reading a row by its key walks down the table's tree, which costs about
// as much as stepping over a few rows of a scan; so the keys are worth
// remembering only when the statement stepped over at least this many rows
// of its table for each row it gave (a title search for a rare word), never
// for one that reads its rows through an index.
constexpr int kScannedPerRow = 4;
// Each handle's page cache takes its pages from one block of this size,
// which SQLite writes through as soon as the cache is made. The file's
// pages are read in place (kMapBytes), so the cache holds little more than
// the pages read from the log and those being written: 64 KiB is fourteen
// of them, and a page beyond those comes from the heap. There is one
// handle per page thread, so each kilobyte here counts that many times in
// resident memory: 2 MiB made 26 of the 100 MiB of zelvo-serve under
// allmovie.asp on 30,000 movies, and 256 KiB made 7 MiB of 45 once the
// threads standing by for writing pages (server/page_threads.h) had run.
constexpr int64_t kMaxCacheBytes = int64_t{64} << 10;
// Pages of the file up to this far are read in place from the one map of
// it that the process shares (platform/shared_file_map.h), not copied into
// the page cache: after each commit, by whichever connection, a handle
// reads every page it needs again. SQLite's own map would be one per
// handle, dropped whole at each such commit (the movie page commits on
// every view), and counted again in resident memory for each handle.
constexpr int64_t kMapBytes = int64_t{1} << 30;
// How long opening a file that was moved in under the catalogue's name waits
// for the handles still open on the old one: the pages' close as the pages
// end, the writer's once writing pauses for a moment.
constexpr std::chrono::milliseconds kOldHandlesWait{1000};

// SQLite keeps process-wide statistics of its memory by default, counting
// every allocation under one mutex that all the page threads then queue
// for; nothing here reads them. The setting is taken only before SQLite
// initializes, so it is made when the library is loaded.
const bool kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
// Each page cache takes its pages from one block of its own, as large as
// the cache. Otherwise every page past the first twenty is allocated and
// freed under another process-wide mutex, and every commit of the writer
// frees and then allocates again each handle's whole cache.
const bool kPagesOfTheirOwn =
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, static_cast<int>(-kMaxCacheBytes / 1024)) ==
    SQLITE_OK;
// Every connection of the process reads a file through one map of it
// (platform/shared_file_map.h), registered after the settings above,
// which SQLite takes only before it initializes.
const bool kSharedMaps = (UseSharedFileMaps(), true);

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

// How the rows of a statement are read again from their keys, when they can
// be (KeyedForm, platform/sql_dialect.h, with the key the table's integer
// key and one of the statement's columns).
//
// A row is read by its key with the fields the pages have asked for of the
// statement's rows so far, not all of them: a listing's rows carry the
// movie's description, which a listing does not show, and SQLite copies
// every field a statement gives at each row. A field asked for the first
// time widens the statement, and the row is read again.
class KeyedReads {
 public:
  KeyedReads(std::string keys, std::string table, std::string key, size_t key_column,
             std::shared_ptr<const std::vector<std::string>> columns)
      : keys(std::move(keys)),
        key_column(key_column),
        table_(std::move(table)),
        key_(std::move(key)),
        columns_(std::move(columns)),
        place_(columns_->size(), -1) {}

  // The statement of one row by its key, with the fields asked for so far.
  const std::string& row() const { return row_; }
  // Where row() gives the statement's field `column`; -1 when it does not.
  int PlaceOf(size_t column) const { return place_[column]; }
  // Makes row() give `column` too.
  void Widen(size_t column) {
    place_[column] = 0;
    std::string fields;
    int place = 0;
    for (size_t c = 0; c < place_.size(); ++c) {
      if (place_[c] < 0) continue;
      if (place > 0) fields += ", ";
      fields += QuotedName((*columns_)[c]);
      place_[c] = place++;
    }
    row_ = "select " + fields + " from " + table_ + " where " + key_ + "=?";
  }

  const std::string keys;  // the statement of the keys, for what it reads
  const size_t key_column;  // of the statement's columns
  // The statement read its rows through an index, not stepping over the
  // table's: its keys are not worth remembering (kScannedPerRow).
  bool indexed = false;

 private:
  const std::string table_, key_;
  const std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<int> place_;  // by column of the statement
  std::string row_;
};

// A prepared statement with what its fields need, read once at preparation.
// It also keeps, once a handle with a writer has looked, how its rows are
// read by their keys: it goes when the statement leaves the handle's cache.
struct SqliteStatement {
  explicit SqliteStatement(sqlite3_stmt* prepared) : stmt(prepared) {
    auto names = std::make_shared<std::vector<std::string>>();
    const int count = sqlite3_column_count(stmt);
    for (int c = 0; c < count; ++c) {
      names->emplace_back(sqlite3_column_name(stmt, c));
      date_columns.push_back(IsDateColumn(sqlite3_column_decltype(stmt, c)));
    }
    columns = std::move(names);
  }
  ~SqliteStatement() { sqlite3_finalize(stmt); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* stmt;
  RowCursor::Columns columns;
  std::vector<bool> date_columns;
  // What the statement reads and may change, as it was prepared; none
  // without a writer. Shared with a write of it still being committed.
  std::shared_ptr<const StatementAccess> access;
  bool looked_for_keys = false;     // keyed is known
  std::optional<KeyedReads> keyed;  // none when the rows cannot be read by their keys
  // The last cursor of the statement read every row of a result of at most
  // kRememberedListingRows: the next one remembers the rows it reads.
  bool read_whole = false;
  // A result of it took more than kRememberedListingBytes: none is
  // remembered.
  bool listing_too_large = false;
};

Variant ReadField(const SqliteStatement& st, int column) {
  sqlite3_stmt* stmt = st.stmt;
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
      if (st.date_columns[column]) {
        if (auto date = Date::Parse(text)) return Variant(*date);
      }
      return Variant(text);
    }
  }
}

// What a remembered row takes, as its fields' values and texts take it.
size_t BytesOf(const std::vector<Variant>& row) {
  size_t bytes = row.size() * sizeof(Variant);
  for (const Variant& field : row) {
    if (field.is_text()) bytes += field.text_value().size();
  }
  return bytes;
}

// The statement text and parameters as one key: each parameter's kind and
// its text, length-prefixed so that no two lists give the same key.
std::string CountKey(std::string_view sql, const std::vector<Variant>& params) {
  std::string key(sql);
  for (const Variant& param : params) {
    const std::string text = param.is_null() ? std::string() : param.text();
    key += '\0';
    key += static_cast<char>('a' + static_cast<int>(param.kind()));
    key += std::to_string(text.size());
    key += ':';
    key += text;
  }
  return key;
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
        cache_(kCachedStatements) {
    // Set once: setting an authorizer makes SQLite prepare every statement
    // of the connection again.
    if (writer_) recorder_.emplace(db_);
  }

  ~SqliteDatabase() override {
    AwaitWrites();
    CloseCursors();
    EndSharedReads();
    probe_.reset();
    begin_.reset();
    commit_.reset();
    cache_.Clear();
    recorder_.reset();
    sqlite3_close_v2(db_);
  }

  SqlDialect dialect() const override { return SqlDialect::kSqlite; }

  void ShareReads() override { share_reads_ = true; }

  // Waits for the write sent and not yet waited for. One the database
  // refused is counted and reported rather than thrown: the statement that
  // sent it has ended, and the page has gone on.
  void AwaitWrites() noexcept override {
    if (!unanswered_) return;
    // A shared read begun before it was committed would not see it.
    EndHeldRead();
    try {
      unanswered_->sent->Wait();
    } catch (const std::exception& e) {
      CountStatementFailure(e.what());
    }
    unanswered_.reset();
  }

  // AwaitWrites, unless the write may change nothing of what `reads`
  // (null: not known) finds: a read of other tables goes on while it is
  // committed.
  void AwaitWritesFor(const std::vector<TableColumn>* reads) {
    if (unanswered_ && (!reads || unanswered_->changes->MayChangeAny(*reads))) AwaitWrites();
  }

  void EndSharedReads() noexcept override {
    EndHeldRead();
    share_reads_ = false;
  }

  // Begins the shared read transaction, unless reads are not shared or a
  // transaction is open already (the shared one, or one the caller began).
  // A deferred begin: the read transaction, with its snapshot, starts at
  // the first statement that reads.
  void HoldRead() {
    if (!share_reads_ || !sqlite3_get_autocommit(db_)) return;
    held_since_ = QuietMoment();
    held_version_.reset();
    if (RunOwn(begin_, "begin") != SQLITE_DONE) Fail();
    held_ = true;
  }

  // Ends the shared read transaction, if one is open: its snapshot is let go
  // once no statement reads from it any more.
  void EndHeldRead() noexcept {
    if (!held_) return;
    held_ = false;
    if (sqlite3_get_autocommit(db_)) return;  // SQLite ended it already (after an error)
    if (RunOwn(commit_, "commit") != SQLITE_DONE || !sqlite3_get_autocommit(db_)) {
      sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
    }
  }

  std::unique_ptr<RowCursor> Open(std::string_view sql, const std::vector<Variant>& params) override;

  std::unique_ptr<RowCursor> OpenRead(std::string_view sql) override;

  // The file the handle was opened on still stands under its name; read as
  // immutable, it must also be unchanged, since the handle would never see
  // a change.
  bool StillCurrent() const override {
    const std::optional<FileIdentity> now = FileIdentity::Of(path_);
    if (!now) return false;
    return immutable_ ? claim_.identity().Unchanged(*now) : claim_.identity().SameFile(*now);
  }

  // A prepared statement for key, idle and unbound: from the cache, or
  // prepared from the text that text() gives.
  template <class Text>
  std::unique_ptr<SqliteStatement> Acquire(std::string_view key, Text text) {
    if (auto cached = cache_.Take(key)) return cached;
    const std::string translated = text();
    if (recorder_) recorder_->Take();  // what was prepared before is not this statement's
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, translated.c_str(), static_cast<int>(translated.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      Fail();
    }
    if (!stmt) throw Failure(kStatementFailed, "[SQLite] The statement text is empty");
    auto st = std::make_unique<SqliteStatement>(stmt);
    if (recorder_) st->access = std::make_shared<const StatementAccess>(recorder_->Take());
    return st;
  }

  // Makes st idle again and keeps it for the next use of key.
  void GiveBack(std::string_view key, std::unique_ptr<SqliteStatement> st) {
    sqlite3_reset(st->stmt);
    sqlite3_clear_bindings(st->stmt);
    cache_.Put(key, std::move(st));
  }

  void CheckParameterCount(sqlite3_stmt* stmt, const std::vector<Variant>& params) const {
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size())) {
      throw Failure(kWrongArguments, "[SQLite] The statement takes " +
                                         std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                         " parameters, " + std::to_string(params.size()) +
                                         " were given");
    }
  }

  void Bind(sqlite3_stmt* stmt, const std::vector<Variant>& params) {
    CheckParameterCount(stmt, params);
    for (size_t i = 0; i < params.size(); ++i) {
      if (BindVariant(stmt, static_cast<int>(i) + 1, params[i]) != SQLITE_OK) Fail();
    }
  }

  // Steps one of the handle's own statements to its end, preparing it on
  // first use; SQLite's result code.
  int RunOwn(std::unique_ptr<SqliteStatement>& st, const char* sql) noexcept {
    if (!st) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
          SQLITE_OK) {
        return sqlite3_errcode(db_);
      }
      st = std::make_unique<SqliteStatement>(stmt);
    }
    const int rc = sqlite3_step(st->stmt);
    sqlite3_reset(st->stmt);
    return rc;
  }

  // The file's data version, which every commit changes (this handle's own
  // included), as of a read that starts now, or as of the read in progress
  // when a cursor stands on a row. A result taken after reading the version
  // belongs to that version or a later one, so a result remembered under a
  // version is the answer for as long as the version stays the same.
  unsigned int DataVersion() {
    if (!probe_) {
      probe_ = Acquire("", [] { return std::string("select 1 from sqlite_schema limit 1"); });
    }
    const int rc = sqlite3_step(probe_->stmt);
    unsigned int version = 0;
    const int read = sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    sqlite3_reset(probe_->stmt);
    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || read != SQLITE_OK) Fail();
    return version;
  }

  // When a result may be remembered and found still to hold.
  struct Reading {
    unsigned int version;  // DataVersion()
    // The writer's moments: before the read that gives the result began,
    // when one is known, and after it began.
    std::optional<uint64_t> since;
    uint64_t now = 0;
  };

  // The writer's moment now, when no read of this handle is under way (so
  // that the next one begins after it); nullopt otherwise.
  std::optional<uint64_t> QuietMoment() {
    if (!writer_ || sqlite3_txn_state(db_, "main") != SQLITE_TXN_NONE) return std::nullopt;
    return writer_->Moment();
  }

  Reading Read() {
    Reading reading;
    reading.since = held_ ? held_since_ : QuietMoment();
    // The shared read transaction sees one version throughout.
    if (!held_) {
      reading.version = DataVersion();
    } else {
      if (!held_version_) held_version_ = DataVersion();
      reading.version = *held_version_;
    }
    if (writer_) reading.now = writer_->Moment();
    return reading;
  }

  // What the remembered result was computed under.
  struct Remembered {
    unsigned int version;
    std::optional<uint64_t> since;
    std::optional<std::vector<TableColumn>> reads;  // nullopt: unknown
    std::chrono::nanoseconds cost;                   // what computing it took
  };
  static const std::vector<TableColumn>* KnownReads(const Remembered& kept) {
    return kept.reads ? &*kept.reads : nullptr;
  }

  // Whether a result remembered under `kept` answers `now` too: the file is
  // the same, or every commit since changed nothing it reads. Brings kept
  // up to date when it does.
  bool StillHolds(Remembered& kept, const Reading& now) {
    if (kept.version == now.version) return true;
    if (!kept.since || !kept.reads ||
        !writer_->Unchanged(*kept.reads, *kept.since, now.now, kept.cost)) {
      return false;
    }
    kept.version = now.version;
    return true;
  }

  // What sql (in SQLite's dialect) reads, for a result computed under
  // `reading`; none when there is no writer to ask, or when it does more
  // than read. Asked after Read(), whose probe brought the handle's schema up
  // to the one the result is read under (what a view reads, say).
  std::optional<std::vector<TableColumn>> ReadsOf(const std::string& sql, const Reading& reading) {
    if (!writer_ || !reading.since) return std::nullopt;
    recorder_->Take();
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    StatementAccess access = recorder_->Take();
    if (rc != SQLITE_OK) return std::nullopt;
    return ReadsOnly(access);
  }

  // What a statement reads, when it does nothing but read.
  static std::optional<std::vector<TableColumn>> ReadsOnly(const StatementAccess& access) {
    if (access.other || !access.rows_changed.empty() || !access.updated.empty()) return std::nullopt;
    return access.reads;
  }

  // The number of rows sql returns.
  int64_t CountRows(std::string_view sql, const std::vector<Variant>& params) {
    std::string key = CountKey(sql, params);
    auto it = counts_.find(key);
    if (unanswered_) AwaitWritesFor(it != counts_.end() ? KnownReads(it->second.when) : nullptr);
    HoldRead();
    const Reading reading = Read();
    if (it != counts_.end() && StillHolds(it->second.when, reading)) return it->second.count;
    const auto began = std::chrono::steady_clock::now();
    const int64_t count = Count(sql, params);
    if (counts_.size() >= kRememberedCounts) counts_.clear();
    counts_[std::move(key)] = {Remember(CountingText(sql), reading, began), count};
    return count;
  }

  // What a result computed under `reading` since `began` is remembered
  // with.
  Remembered Remember(const std::string& sql, const Reading& reading,
                      std::chrono::steady_clock::time_point began) {
    const auto cost = std::chrono::steady_clock::now() - began;
    return {reading.version, reading.since, ReadsOf(sql, reading), cost};
  }

  // How the rows of st, prepared from sql, are read again from their keys;
  // looked at once per prepared statement.
  std::optional<KeyedReads>& KeyedReadsOf(std::string_view sql, SqliteStatement& st) {
    if (st.looked_for_keys) return st.keyed;
    st.looked_for_keys = true;
    const std::optional<KeyedSql> form = KeyedForm(TranslateSql(sql, SqlDialect::kSqlite));
    if (!form || !IsIntegerKey(form->table, form->key)) return st.keyed;
    for (size_t c = 0; c < st.columns->size(); ++c) {
      if (!EqualsIgnoreCase((*st.columns)[c], form->key)) continue;
      st.keyed.emplace(form->keys, form->table, form->key, c, st.columns);
      break;
    }
    return st.keyed;
  }

  // The keys of the first rows of a statement with its parameters (key
  // CountKey), remembered from a read whose result still holds in `now`;
  // the entry, brought up to date, or null.
  struct RememberedKeys {
    Remembered when;
    std::vector<int64_t> keys;
    bool complete;  // the keys of every row
  };
  const RememberedKeys* KeysOf(const std::string& key, const Reading& now) {
    auto it = keysets_.find(key);
    return it != keysets_.end() && StillHolds(it->second.when, now) ? &it->second : nullptr;
  }
  void RememberKeys(const std::string& key, const std::string& keys_sql, const Reading& reading,
                    std::chrono::nanoseconds cost, std::vector<int64_t> keys, bool complete) {
    if (keys.size() > kRememberedKeys) return;
    if (keysets_.size() >= kRememberedKeySets) keysets_.clear();
    keysets_[key] = {{reading.version, reading.since, ReadsOf(keys_sql, reading), cost},
                     std::move(keys),
                     complete};
  }

  // Rows read by their keys with one row statement (KeyedReads::row()),
  // as they stood in every read since `when`: by key, the statement's fields.
  struct RememberedRows {
    Remembered when;
    std::unordered_map<int64_t, std::vector<Variant>> rows;
  };
  // The rows remembered for row_sql that still hold in `now`, brought up to
  // date; begun anew, empty, when they do not. Null when what is read in
  // `now` cannot be remembered (inside a transaction of the page's own).
  std::shared_ptr<RememberedRows> RowsOf(const std::string& row_sql, const Reading& now) {
    if (!now.since) return nullptr;
    if (rows_full_) {
      // Those still read by a cursor stay with it.
      keyed_rows_.clear();
      rows_bytes_ = 0;
      rows_full_ = false;
    }
    std::shared_ptr<RememberedRows>& kept = keyed_rows_[row_sql];
    if (!kept || !StillHolds(kept->when, now)) {
      kept = std::make_shared<RememberedRows>(
          RememberedRows{{now.version, now.since, ReadsOf(row_sql, now), {}}, {}});
    }
    return kept;
  }
  // Remembers fields as the row of `key` in kept, read in `cost`, if they
  // fit; what is remembered, or null (fields are left as they were).
  const std::vector<Variant>* RememberRow(RememberedRows& kept, int64_t key,
                                          std::vector<Variant>& fields,
                                          std::chrono::nanoseconds cost) {
    const size_t bytes = sizeof(int64_t) + BytesOf(fields);
    if (rows_bytes_ + bytes > kRememberedRowsBytes) {
      rows_full_ = true;
      return nullptr;
    }
    rows_bytes_ += bytes;
    kept.when.cost += cost;
    return &(kept.rows[key] = std::move(fields));
  }

  // Remembers the rows of a listing read whole (SqliteCursor), by the key
  // of its statement with its parameters, with what the statement reads as
  // it was prepared (`access`).
  void RememberListing(std::string key, const Reading& reading,
                       std::chrono::steady_clock::time_point began, const StatementAccess* access,
                       RowCursor::Columns columns, StoredRows::Rows rows, size_t bytes) {
    if (listings_bytes_ + bytes > kRememberedListingsBytes) {
      listings_.clear();
      listings_bytes_ = 0;
    }
    std::optional<std::vector<TableColumn>> reads;
    if (access && reading.since) reads = ReadsOnly(*access);
    RememberedRead& kept = listings_[std::move(key)];
    listings_bytes_ += bytes - kept.bytes;
    kept = {{reading.version, reading.since, std::move(reads),
             std::chrono::steady_clock::now() - began},
            std::move(columns),
            std::make_shared<const StoredRows::Rows>(std::move(rows)),
            bytes};
  }

  [[noreturn]] void Fail() const {
    throw Failure(kStatementFailed, std::string("[SQLite] ") + sqlite3_errmsg(db_));
  }

 private:
  // Whether column is the whole primary key of table, of type integer: a
  // key that names one row.
  bool IsIntegerKey(const std::string& table, const std::string& column) {
    const char* type = nullptr;
    int primary_key = 0;
    if (sqlite3_table_column_metadata(db_, "main", table.c_str(), column.c_str(), &type, nullptr,
                                      nullptr, &primary_key, nullptr) != SQLITE_OK ||
        !primary_key || !type || !EqualsIgnoreCase(type, "integer")) {
      return false;
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "select count(*) from pragma_table_info(?) where pk > 0", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const bool alone = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    sqlite3_finalize(stmt);
    return alone;
  }

  // Counts with a count(*) around the statement; a statement that cannot
  // be put inside one is stepped through instead.
  int64_t Count(std::string_view sql, const std::vector<Variant>& params) {
    const std::string key = "count\n" + std::string(sql);
    std::unique_ptr<SqliteStatement> st;
    try {
      st = Acquire(key, [&] { return CountingSql(TranslateSql(sql, SqlDialect::kSqlite)); });
    } catch (const Failure&) {
      int64_t count = 0;
      for (auto cursor = Open(sql, params); cursor && cursor->Next();) ++count;
      return count;
    }
    GiveBackOnExit idle([&] { GiveBack(key, std::move(st)); });
    Bind(st->stmt, params);
    if (sqlite3_step(st->stmt) != SQLITE_ROW) Fail();
    return sqlite3_column_int64(st->stmt, 0);
  }

  // The statement that counts the rows of sql, in SQLite's dialect.
  static std::string CountingText(std::string_view sql) {
    const std::string translated = TranslateSql(sql, SqlDialect::kSqlite);
    try {
      return CountingSql(translated);
    } catch (const Failure&) {
      return translated;  // counted by stepping through it: it reads the same
    }
  }

  struct RememberedCount {
    Remembered when;
    int64_t count;
  };
  struct RememberedRead {
    Remembered when;
    RowCursor::Columns columns;
    std::shared_ptr<const StoredRows::Rows> rows;
    size_t bytes = 0;  // of a listing's rows
  };

  const FileClaim claim_;  // released after the database is closed
  sqlite3* db_;
  const std::string path_;
  const bool immutable_;
  const std::shared_ptr<CatalogueWriter> writer_;  // none: the handle writes for itself
  StatementCache<SqliteStatement> cache_;
  std::unique_ptr<SqliteStatement> probe_;
  std::unique_ptr<SqliteStatement> begin_;
  std::unique_ptr<SqliteStatement> commit_;
  bool share_reads_ = false;
  bool held_ = false;  // the shared read transaction is open
  std::optional<uint64_t> held_since_;  // the writer's moment before it began
  std::optional<unsigned int> held_version_;  // its DataVersion(), once asked
  std::unordered_map<std::string, RememberedCount> counts_;
  std::unordered_map<std::string, RememberedRead> reads_;
  std::unordered_map<std::string, RememberedRead> listings_;  // by CountKey
  size_t listings_bytes_ = 0;  // of listings_' rows
  std::unordered_map<std::string, RememberedKeys> keysets_;
  std::unordered_map<std::string, std::shared_ptr<RememberedRows>> keyed_rows_;  // by row statement
  size_t rows_bytes_ = 0;    // of the rows remembered since keyed_rows_ was last emptied
  bool rows_full_ = false;   // a row did not fit: they go at the next look
  std::optional<AccessRecorder> recorder_;  // with a writer: what statements read
  // The write sent to the writer that the handle has not waited for yet,
  // with what it may change. A page's write goes on to be committed while
  // the page reads what it does not change; the page waits for it before a
  // read of what it changes, and before its answer goes out (the handle
  // goes back to the pool), so that an answered write survives the process.
  struct Unanswered {
    std::unique_ptr<CatalogueWriter::Sent> sent;
    std::shared_ptr<const StatementAccess> changes;
  };
  std::optional<Unanswered> unanswered_;
};

// Steps its statement only as far as the recordset reads; the statement
// goes back to the handle's cache when the cursor is closed. It notes on
// the statement whether it read every row of a small result; the next
// cursor of such a statement (one with a Listing) keeps each row it steps
// to, and the handle remembers them once it has read the last.
class SqliteCursor : public RowCursor {
 public:
  // How the rows are remembered: under the statement and parameters'
  // CountKey, as read under `reading`, since `began`.
  struct Listing {
    std::string key;
    SqliteDatabase::Reading reading;
    std::chrono::steady_clock::time_point began;
  };

  SqliteCursor(SqliteDatabase& db, std::string sql, std::unique_ptr<SqliteStatement> st,
               std::vector<Variant> params, std::optional<Listing> listing = std::nullopt)
      : RowCursor(db, st->columns),
        db_(&db),
        sql_(std::move(sql)),
        st_(std::move(st)),
        params_(std::move(params)),
        listing_(std::move(listing)) {
    if (listing_) kept_.emplace();
  }

  ~SqliteCursor() override { Close(); }

  bool Next() override {
    const int rc = sqlite3_step(Statement());
    if (rc == SQLITE_ROW) {
      ++rows_;
      if (kept_) Keep();
      return true;
    }
    if (rc != SQLITE_DONE) db_->Fail();
    at_end_ = true;
    if (kept_) {
      db_->RememberListing(std::move(listing_->key), listing_->reading, listing_->began,
                           st_->access.get(), shared_columns(), std::move(*kept_), kept_bytes_);
      kept_.reset();
    }
    return false;
  }

  Variant Field(size_t column) override {
    if (const Variant* held = HeldField(column)) return *held;
    return ReadField(*st_, static_cast<int>(column));
  }

  // A row being read to be remembered is held.
  const Variant* HeldField(size_t column) override {
    Statement();
    return kept_ ? &kept_->back().at(column) : nullptr;
  }

  // The rows read again are not kept.
  void Rewind() override {
    sqlite3_reset(Statement());
    rows_ = 0;
    at_end_ = false;
    kept_.reset();
  }

  int64_t CountRows() override {
    Statement();
    return db_->CountRows(sql_, params_);
  }

  void Release() override {
    // An empty result (a recordset opened only to add a row) costs nothing
    // to read again, and would be read again after every row it added.
    st_->read_whole =
        at_end_ && rows_ > 0 && rows_ <= kRememberedListingRows && !st_->listing_too_large;
    db_->GiveBack(sql_, std::move(st_));
  }

 private:
  sqlite3_stmt* Statement() const {
    if (closed()) throw Failure(kObjectClosed, "Operation is not allowed when the object is closed");
    return st_->stmt;
  }

  // Keeps the row stepped to, while the result is small enough.
  void Keep() {
    if (rows_ > kRememberedListingRows) {
      kept_.reset();
      return;
    }
    auto& row = kept_->emplace_back();
    const size_t columns = this->columns().size();
    row.reserve(columns);
    for (size_t c = 0; c < columns; ++c) row.push_back(ReadField(*st_, static_cast<int>(c)));
    kept_bytes_ += BytesOf(row);
    if (kept_bytes_ > kRememberedListingBytes) {
      st_->listing_too_large = true;
      kept_.reset();
    }
  }

  SqliteDatabase* db_;
  std::string sql_;
  std::unique_ptr<SqliteStatement> st_;
  std::vector<Variant> params_;
  std::optional<Listing> listing_;
  std::optional<StoredRows::Rows> kept_;  // the rows read so far, to be remembered
  size_t kept_bytes_ = 0;                 // what they take
  size_t rows_ = 0;                       // rows stepped to
  bool at_end_ = false;                   // stepped past the last row
};

// Reads a statement's rows, all of one table, by their keys where it knows
// them: remembered from an earlier run of the statement with the same
// parameters, or noted as the statement itself is stepped, which gives the
// rows past those (the known ones skipped). A row is read by its key only
// when a field of it is asked for, so moving past rows reads nothing.
class KeyedCursor : public RowCursor {
 public:
  struct Known {
    std::vector<int64_t> keys;
    bool complete = false;
  };

  // form is st's, and goes back to the handle with it; key is the
  // statement's with its parameters (CountKey).
  KeyedCursor(SqliteDatabase& db, std::string sql, std::vector<Variant> params, std::string key,
              std::unique_ptr<SqliteStatement> st, KeyedReads& form, Known known,
              SqliteDatabase::Reading reading)
      : RowCursor(db, st->columns),
        db_(&db),
        sql_(std::move(sql)),
        params_(std::move(params)),
        key_(std::move(key)),
        st_(std::move(st)),
        form_(form),
        keys_(std::move(known.keys)),
        complete_(known.complete),
        reading_(reading) {
    sqlite3_stmt_status(st_->stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
  }

  ~KeyedCursor() override { Close(); }

  bool Next() override {
    Statement();
    ++position_;
    on_statement_ = false;
    row_read_ = false;
    if (position_ < keys_.size()) return true;
    if (!complete_) Step();
    if (position_ < keys_.size()) return true;
    position_ = keys_.size();
    return false;
  }

  Variant Field(size_t column) override {
    if (const Variant* held = HeldField(column)) return *held;
    return ReadField(*st_, static_cast<int>(column));
  }

  // A row read by its key is held; the statement's own row is not.
  const Variant* HeldField(size_t column) override {
    Statement();
    if (on_statement_) return nullptr;
    if (form_.PlaceOf(column) < 0) {
      form_.Widen(column);
      row_read_ = false;
    }
    if (!row_read_) ReadRow();
    return &(*fields_)[form_.PlaceOf(column)];
  }

  // The rows are read again by their keys; the statement stays where it is.
  void Rewind() override {
    Statement();
    position_ = kBeforeFirst;
    on_statement_ = row_read_ = false;
  }

  int64_t CountRows() override {
    Statement();
    return db_->CountRows(sql_, params_);
  }

  void Release() override {
    if (noted_) {
      const int64_t scanned = sqlite3_stmt_status(st_->stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
      const int64_t rows = static_cast<int64_t>(std::max<size_t>(stepped_, 1));
      form_.indexed = scanned < rows;
      if (scanned >= kScannedPerRow * rows) {
        db_->RememberKeys(key_, form_.keys, reading_, cost_, std::move(keys_), complete_);
      }
    }
    if (row_) db_->GiveBack(row_sql_, std::move(row_));
    db_->GiveBack(sql_, std::move(st_));
  }

 private:
  static constexpr size_t kBeforeFirst = static_cast<size_t>(-1);

  void Statement() const {
    if (closed()) {
      throw Failure(kObjectClosed, "Operation is not allowed when the object is closed");
    }
  }

  // Steps the statement to the row at position_, past the rows whose keys
  // are known, noting the keys of the others.
  void Step() {
    const auto began = std::chrono::steady_clock::now();
    while (stepped_ <= position_) {
      const int rc = sqlite3_step(st_->stmt);
      if (rc == SQLITE_DONE) {
        keys_.resize(stepped_);
        complete_ = noted_ = true;
        break;
      }
      if (rc != SQLITE_ROW) db_->Fail();
      if (stepped_ == keys_.size()) {
        keys_.push_back(sqlite3_column_int64(st_->stmt, static_cast<int>(form_.key_column)));
        noted_ = true;
      }
      ++stepped_;
    }
    on_statement_ = stepped_ == position_ + 1;
    cost_ += std::chrono::steady_clock::now() - began;
  }

  // Makes fields_ those of the row at position_ that the row statement
  // gives: as the handle remembers them, or read now and remembered.
  void ReadRow() {
    if (row_sql_ != form_.row()) {
      if (row_) db_->GiveBack(row_sql_, std::move(row_));
      row_sql_ = form_.row();
      kept_ = db_->RowsOf(row_sql_, reading_);
    }
    const int64_t key = keys_[position_];
    if (kept_) {
      if (const auto it = kept_->rows.find(key); it != kept_->rows.end()) {
        fields_ = &it->second;
        row_read_ = true;
        return;
      }
    }
    const auto began = std::chrono::steady_clock::now();
    if (!row_) row_ = db_->Acquire(row_sql_, [&] { return row_sql_; });
    sqlite3_reset(row_->stmt);
    if (sqlite3_bind_int64(row_->stmt, 1, key) != SQLITE_OK) db_->Fail();
    const int rc = sqlite3_step(row_->stmt);
    if (rc == SQLITE_DONE) throw Failure(kStatementFailed, "[SQLite] A row of the result is gone");
    if (rc != SQLITE_ROW) db_->Fail();
    read_.clear();
    for (size_t c = 0; c < row_->columns->size(); ++c) {
      read_.push_back(ReadField(*row_, static_cast<int>(c)));
    }
    fields_ = kept_ ? db_->RememberRow(*kept_, key, read_, std::chrono::steady_clock::now() - began)
                    : nullptr;
    if (!fields_) fields_ = &read_;
    row_read_ = true;
  }

  SqliteDatabase* db_;
  std::string sql_;
  std::vector<Variant> params_;
  const std::string key_;
  std::unique_ptr<SqliteStatement> st_;    // stepped for the rows past the known keys
  std::unique_ptr<SqliteStatement> row_;   // one row by its key
  std::string row_sql_;                    // the row statement last read with
  // The rows of row_sql_ the handle remembers, when it does.
  std::shared_ptr<SqliteDatabase::RememberedRows> kept_;
  std::vector<Variant> read_;                     // the row read last, when not remembered
  const std::vector<Variant>* fields_ = nullptr;  // the row at position_, once read
  KeyedReads& form_;  // st_'s
  std::vector<int64_t> keys_;
  bool complete_;
  const SqliteDatabase::Reading reading_;  // the keys hold for it
  size_t position_ = kBeforeFirst;
  size_t stepped_ = 0;          // rows the statement has stepped
  bool on_statement_ = false;   // the statement stands on the row at position_
  bool row_read_ = false;       // fields_ holds the row at position_
  bool noted_ = false;          // keys were added to what was known
  std::chrono::nanoseconds cost_{0};
};

std::unique_ptr<RowCursor> SqliteDatabase::Open(std::string_view sql,
                                                const std::vector<Variant>& params) {
  std::unique_ptr<SqliteStatement> st =
      Acquire(sql, [&] { return TranslateSql(sql, SqlDialect::kSqlite); });
  GiveBackOnExit idle([&] {
    if (st) GiveBack(sql, std::move(st));
  });
  CheckParameterCount(st->stmt, params);
  const bool reads = sqlite3_stmt_readonly(st->stmt) != 0;
  const bool gives_rows = reads && !st->columns->empty();
  // A write outside a transaction of this handle's own goes to the file's
  // writer, which commits it with the writes of other requests. Any other
  // statement waits for the write sent before it, unless it only reads
  // what that leaves as it was. The shared read goes on past a write sent
  // to the writer: what is read next either reads nothing the write
  // changes, or waits for it, ending the shared read first (AwaitWrites).
  // Any other statement that returns no rows ends it.
  const bool to_writer = writer_ && !reads && (held_ || sqlite3_get_autocommit(db_));
  if (!gives_rows && !to_writer) EndHeldRead();
  // One write at most is left unanswered: the next waits for it, so that
  // a page that writes many times over holds no more than one in memory,
  // nor makes the writer's transaction grow.
  if (to_writer) {
    AwaitWrites();
  } else {
    AwaitWritesFor(gives_rows && st->access && !st->access->other ? &st->access->reads : nullptr);
  }
  if (gives_rows) HoldRead();
  if (to_writer) {
    // With a writer, every statement's access was recorded as it was prepared.
    unanswered_.emplace(Unanswered{writer_->Send(sqlite3_sql(st->stmt), params), st->access});
    return nullptr;
  }
  Bind(st->stmt, params);
  if (st->columns->empty()) {
    const int rc = sqlite3_step(st->stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail();
    return nullptr;
  }
  if (writer_) {
    if (std::optional<KeyedReads>& form = KeyedReadsOf(sql, *st); form && !form->indexed) {
      const Reading reading = Read();
      std::string key = CountKey(sql, params);
      KeyedCursor::Known known;
      if (const RememberedKeys* kept = KeysOf(key, reading)) known = {kept->keys, kept->complete};
      return std::make_unique<KeyedCursor>(*this, std::string(sql), params, std::move(key),
                                           std::move(st), *form, std::move(known), reading);
    }
  }
  // A statement whose last cursor read every row of a small result, outside
  // a transaction of the handle's own, is answered with the rows
  // remembered, while they hold, or remembers the rows it reads now.
  if (st->read_whole && writer_ && (held_ || sqlite3_get_autocommit(db_))) {
    std::string key = CountKey(sql, params);
    const Reading reading = Read();
    if (auto it = listings_.find(key); it != listings_.end() && StillHolds(it->second.when, reading)) {
      return std::make_unique<StoredRows>(*this, it->second.columns, it->second.rows);
    }
    return std::make_unique<SqliteCursor>(
        *this, std::string(sql), std::move(st), params,
        SqliteCursor::Listing{std::move(key), reading, std::chrono::steady_clock::now()});
  }
  return std::make_unique<SqliteCursor>(*this, std::string(sql), std::move(st), params);
}

std::unique_ptr<RowCursor> SqliteDatabase::OpenRead(std::string_view sql) {
  auto it = reads_.find(std::string(sql));
  if (unanswered_) AwaitWritesFor(it != reads_.end() ? KnownReads(it->second.when) : nullptr);
  HoldRead();
  const Reading reading = Read();
  if (it != reads_.end() && StillHolds(it->second.when, reading)) {
    return std::make_unique<StoredRows>(*this, it->second.columns, it->second.rows);
  }
  const auto began = std::chrono::steady_clock::now();
  std::unique_ptr<RowCursor> cursor = Open(sql, {});
  if (!cursor) return nullptr;
  StoredRows::Rows rows;
  const size_t columns = cursor->columns().size();
  bool small = true;
  while (cursor->Next()) {
    auto& row = rows.emplace_back();
    for (size_t c = 0; c < columns; ++c) row.push_back(cursor->Field(c));
    small = small && rows.size() <= kRememberedReadRows;
  }
  if (!small) return std::make_unique<StoredRows>(*this, cursor->shared_columns(), std::move(rows));
  if (reads_.size() >= kRememberedReads) reads_.clear();
  auto& kept = reads_[std::string(sql)] = {
      Remember(TranslateSql(sql, SqlDialect::kSqlite), reading, began), cursor->shared_columns(),
      std::make_shared<const StoredRows::Rows>(std::move(rows))};
  return std::make_unique<StoredRows>(*this, kept.columns, kept.rows);
}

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

// Reads in place from the shared map; a connection setting, which does not
// change the file. The page cache keeps SQLite's default size (2000 KiB),
// its first pages from the block of kMaxCacheBytes.
void MapReads(sqlite3* db) {
  Pragma(db, ("pragma mmap_size=" + std::to_string(kMapBytes)).c_str());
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
  // The pattern is read once per statement run, not for each row: SQLite
  // keeps it with the pattern's value while that value stays the same.
  const std::string_view text = TextOf(argv[1]);
  if (const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(context, 0));
      kept && kept->escape() == escape) {
    sqlite3_result_int(context, kept->Matches(text) ? 1 : 0);
    return;
  }
  auto* made = new LikePattern(TextOf(argv[0]), escape);
  sqlite3_result_int(context, made->Matches(text) ? 1 : 0);
  // Last: SQLite may delete it at once rather than keep it.
  sqlite3_set_auxdata(context, 0, made, [](void* p) { delete static_cast<LikePattern*>(p); });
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
  std::optional<FileClaim> claim = FileClaim::Take(path, kOldHandlesWait);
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
  MapReads(db);
  // A file the process may not write keeps its writes to itself, to fail.
  std::shared_ptr<CatalogueWriter> writer =
      sqlite3_db_readonly(db, "main") == 0 ? WriterFor(path) : nullptr;
  return std::make_unique<SqliteDatabase>(db, path, std::move(*claim), immutable,
                                          std::move(writer));
}

}  // namespace zelvo
