#include "platform/group_commit.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/background_checkpoint.h"
#include "platform/change_ledger.h"
#include "platform/data_failures.h"
#include "platform/database_file.h"
#include "platform/log_index_header.h"
#include "platform/spin_wait.h"
#include "platform/sqlite_access.h"
#include "platform/sqlite_bind.h"
#include "platform/statement_cache.h"
#include "platform/stderr_report.h"
#include "platform/thread_wait.h"
#include "values/failure.h"

namespace zelvo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReportInterval = std::chrono::seconds(10);
constexpr auto kIdleCheckpoint = std::chrono::milliseconds(250);
constexpr auto kFirstRetry = std::chrono::milliseconds(100);
constexpr auto kLastRetry = std::chrono::milliseconds(2000);
constexpr int kCheckpointBusyMs = 100;
constexpr auto kCheckpointRetry = std::chrono::microseconds(20);
// Longer than SQLite takes from writing a commit's header to its end.
constexpr auto kCommitStepWait = std::chrono::microseconds(100);
constexpr size_t kCachedStatements = 64;
constexpr int64_t kFrameHeaderBytes = 24;

// Failures that say nothing about the statement, only that the database
// cannot take a write now: the lock is held elsewhere, the disk is full or
// failing. Such a write is kept and tried again.
bool IsPassing(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

struct Waiter;

// One statement waiting to be written, with the page waiting for it (none
// once it is kept).
struct Pending {
  std::string sql;
  std::vector<Variant> params;
  std::shared_ptr<Waiter> waiter;
};

// A page waiting for its statement. Each has its own condition, so that a
// commit wakes only the pages whose statements it holds. The writer sets
// the answers with its lock held and wakes the pages after letting it go,
// so that a page woken does not wait at once for that lock; the waiter is
// shared so that it lives until it is woken, whether or not its page saw
// the answer and went on already.
struct Waiter {
  std::optional<CatalogueWriter::Outcome> outcome;
  std::optional<std::string> refused;  // the database's reason for refusing the statement
  std::condition_variable answered;

  bool done() const { return outcome || refused; }
};

class SqliteWriter : public CatalogueWriter {
  // A statement sent, waited for on the writer's lock.
  class SentStatement : public Sent {
   public:
    SentStatement(SqliteWriter& writer, std::shared_ptr<Waiter> waiter)
        : writer_(writer), waiter_(std::move(waiter)) {}

    Outcome Wait() override {
      bool done;
      {
        std::lock_guard lock(writer_.mutex_);
        done = waiter_->done();
      }
      if (!done) {
        // The page waits for the commit, not for a CPU; its pool may run
        // another page meanwhile.
        const ThreadWait waiting;
        std::unique_lock lock(writer_.mutex_);
        waiter_->answered.wait(lock, [&] { return waiter_->done(); });
      }
      // Set once, before done() held.
      if (waiter_->refused) throw Failure(kStatementFailed, "[SQLite] " + *waiter_->refused);
      return *waiter_->outcome;
    }

   private:
    SqliteWriter& writer_;
    const std::shared_ptr<Waiter> waiter_;
  };

 public:
  SqliteWriter(std::string path, const GroupCommitOptions& options)
      : path_(std::move(path)),
        options_(options),
        checkpoints_(path_),
        cache_(kCachedStatements) {
    thread_ = std::thread([this] { Loop(); });
  }

  ~SqliteWriter() override { Stop(); }

  std::unique_ptr<Sent> Send(const std::string& sql, const std::vector<Variant>& params) override {
    const auto waiter = std::make_shared<Waiter>();
    std::lock_guard lock(mutex_);
    if (stopping_) throw Failure(kStatementFailed, "[SQLite] The catalogue writer has stopped");
    if (delayed_) {
      // The database takes nothing now: keep the write and let the page go on.
      if (kept_.size() >= options_.max_kept) throw TooManyKept();
      kept_.push_back({sql, params, nullptr});
      waiter->outcome = Outcome::kKept;
    } else {
      queue_.push_back({sql, params, waiter});
      wake_.notify_one();
    }
    return std::make_unique<SentStatement>(*this, waiter);
  }

  size_t kept() const {
    std::lock_guard lock(mutex_);
    return kept_.size() + retrying_;
  }

  // Writes what is kept, waiting up to the stop deadline, then ends the
  // thread; what is still kept is reported.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      stop_by_ = Clock::now() + options_.stop_deadline;
      retry_at_ = Clock::now();
      wake_.notify_one();
    }
    thread_.join();
    if (!kept_.empty()) {
      ReportOnce("catalogue writes lost " + path_,
                 std::to_string(kept_.size()) + " catalogue writes kept in memory could not be "
                 "written to " + path_ + " before stopping (" + last_error_ + ") and are lost");
    }
    checkpoints_.Drain();
    std::lock_guard connection(db_mutex_);
    if (wal_dirty_ && Open() == SQLITE_OK) Checkpoint(SQLITE_CHECKPOINT_TRUNCATE);
    Close();
  }

  uint64_t Moment() override { return ledger_.Now(); }

  bool Unchanged(const std::vector<TableColumn>& reads, uint64_t since, uint64_t now,
                 std::chrono::nanoseconds wait) override {
    if (!ledger_.CheckedSince(now) && !NothingCommittedSinceLastCheck() &&
        !AfterOwnCommitStep()) {
      std::unique_lock connection(db_mutex_, std::try_to_lock);
      if (connection) {
        // Another page's check may have answered meanwhile.
        if (!ledger_.CheckedSince(now)) {
          if (!db_ || !baseline_) return false;
          CheckForOthers();
        }
      } else if (!ledger_.WaitForCheck(now, wait)) {
        // The writer is using its connection: it looks at the start and end
        // of each commit, unless it waits for another program's lock.
        return false;
      }
    }
    return ledger_.Unchanged(reads, since);
  }

 private:
  // A prepared statement of the writer's connection.
  struct Prepared {
    Prepared(sqlite3_stmt* made, StatementAccess what) : stmt(made), access(std::move(what)) {}
    ~Prepared() { sqlite3_finalize(stmt); }
    sqlite3_stmt* stmt;
    StatementAccess access;  // what the statement reads and may change
  };

  Failure TooManyKept() const {
    return Failure(kStatementFailed, "[SQLite] The catalogue takes no writes (" + last_error_ +
                                         ") and " + std::to_string(kept_.size()) +
                                         " are kept already");
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      const bool work = !queue_.empty() || (!kept_.empty() && Clock::now() >= retry_at_);
      if (!work) {
        if (stopping_ && (kept_.empty() || Clock::now() >= stop_by_)) break;
        if (wal_dirty_ && !delayed_) {
          // Writing paused: empty the log and let the file go. The writer
          // keeps its connection (its page cache and its prepared
          // statements) only while writing goes on, so that the file can be
          // replaced under the server whenever writing pauses; a file
          // replaced meanwhile is noticed by Open at the next batch.
          if (wake_.wait_for(lock, kIdleCheckpoint) == std::cv_status::timeout &&
              queue_.empty()) {
            lock.unlock();
            checkpoints_.Drain();
            {
              std::lock_guard connection(db_mutex_);
              wal_dirty_ = !(Open() == SQLITE_OK && Checkpoint(SQLITE_CHECKPOINT_TRUNCATE));
              Close();
            }
            lock.lock();
          }
          continue;
        }
        if (kept_.empty()) {
          wake_.wait(lock);
        } else {
          wake_.wait_until(lock, stopping_ ? std::min(retry_at_, stop_by_) : retry_at_);
        }
        continue;
      }
      // Kept statements go first, in the order they came.
      std::vector<Pending> batch(std::make_move_iterator(kept_.begin()),
                                 std::make_move_iterator(kept_.end()));
      kept_.clear();
      const size_t kept_before = batch.size();
      retrying_ = kept_before;
      batch.insert(batch.end(), std::make_move_iterator(queue_.begin()),
                   std::make_move_iterator(queue_.end()));
      queue_.clear();
      lock.unlock();
      std::vector<std::optional<std::string>> refused(batch.size());
      const int rc = Commit(batch, refused);
      lock.lock();
      retrying_ = 0;
      std::vector<std::shared_ptr<Waiter>> answered;
      if (rc == SQLITE_OK) {
        for (size_t i = 0; i < batch.size(); ++i) {
          if (!batch[i].waiter) continue;
          if (refused[i]) {
            batch[i].waiter->refused = std::move(refused[i]);
          } else {
            batch[i].waiter->outcome = Outcome::kCommitted;
          }
          answered.push_back(std::move(batch[i].waiter));
        }
        if (delayed_) Recovered(kept_before);
      } else {
        answered = Delayed(rc, batch);
      }
      // The pages woken and the next batch need the lock; what the batch
      // holds is freed without it.
      lock.unlock();
      for (const std::shared_ptr<Waiter>& w : answered) w->answered.notify_one();
      answered.clear();
      batch.clear();
      lock.lock();
    }
  }

  // Called with the lock held; the pages to wake, their answer set.
  std::vector<std::shared_ptr<Waiter>> Delayed(int rc, std::vector<Pending>& batch) {
    {
      std::lock_guard connection(db_mutex_);
      if (db_) last_error_ = sqlite3_errmsg(db_);
    }
    if (last_error_.empty()) last_error_ = sqlite3_errstr(rc);
    if (!delayed_) {
      delayed_ = true;
      delayed_since_ = Clock::now();
      retry_delay_ = kFirstRetry;
    } else {
      retry_delay_ = std::min(retry_delay_ * 2, std::chrono::duration_cast<Clock::duration>(kLastRetry));
    }
    retry_at_ = Clock::now() + retry_delay_;
    std::vector<std::shared_ptr<Waiter>> answered;
    for (Pending& p : batch) {
      if (!p.waiter) continue;
      p.waiter->outcome = Outcome::kKept;
      answered.push_back(std::move(p.waiter));
    }
    kept_.insert(kept_.begin(), std::make_move_iterator(batch.begin()),
                 std::make_move_iterator(batch.end()));
    ReportAtMostEvery("catalogue writes delayed " + path_, kReportInterval,
                      "catalogue writes to " + path_ + " are delayed: " + last_error_ + "; " +
                          std::to_string(kept_.size()) +
                          " kept in memory, to be written when the database takes them");
    return answered;
  }

  // Called with the lock held.
  void Recovered(size_t written) {
    delayed_ = false;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  std::chrono::duration<double>(Clock::now() - delayed_since_).count());
    ReportAtMostEvery("catalogue writes resumed " + path_, kReportInterval,
                      "catalogue writes to " + path_ + " resumed after " + seconds + " s; " +
                          std::to_string(written) + " kept writes were written");
  }

  // Runs the batch in one transaction. SQLITE_OK when it is committed (a
  // statement the database refused has its reason in refused and changed
  // nothing); otherwise the passing failure that left nothing written.
  int Commit(const std::vector<Pending>& batch, std::vector<std::optional<std::string>>& refused) {
    std::lock_guard connection(db_mutex_);
    if (int rc = Open(); rc != SQLITE_OK) return rc;
    if (int rc = Step(begin_, "begin immediate"); rc != SQLITE_OK) return rc;
    // Holding the write lock, the writer sees every commit of others that
    // came before its own, and none can come until it lets the lock go.
    const std::optional<LogIndexHeader::Bytes> before = CheckForOthers();
    batch_before_ = before;
    ledger_.HoldsWriteLock(true);
    std::vector<StatementAccess> written;
    for (size_t i = 0; i < batch.size(); ++i) {
      const int rc = Run(batch[i], refused[i], written);
      // Some failures end the transaction: the lock is gone with it.
      if (IsPassing(rc) || sqlite3_get_autocommit(db_)) ledger_.HoldsWriteLock(false);
      if (IsPassing(rc)) {
        Rollback();
        return rc;
      }
    }
    ledger_.Committing(std::move(written));
    grew_ = false;
    in_commit_step_.store(true);
    const int rc = Step(commit_, "commit");
    in_commit_step_.store(false);
    ledger_.Committed();
    if (rc != SQLITE_OK) {
      Rollback();
      return IsPassing(rc) ? rc : SQLITE_BUSY;
    }
    wal_dirty_ = true;
    // Looked for again now, so that the pages that read the commit need not
    // look themselves while the writer goes on to the next one. Others
    // committed nothing since the look before it when the log is the same
    // one and as long as this commit left it (or as it was, for a commit
    // that wrote no pages): SQLite need not be asked, which would take a
    // read transaction and its locks.
    LookForOthers([&](const LogIndexHeader::Bytes& now) {
      if (!before) return false;
      if (!grew_) return now == *before;
      return LogIndexHeader::SameLog(now, *before) &&
             int64_t{LogIndexHeader::Frames(now)} == log_frames_;
    });
    // The log is begun again from its start rather than truncated: the file
    // keeps its size, and its blocks are written over rather than freed and
    // taken anew.
    // A reader that stays on older pages of the log (another program's
    // long read, a backup) makes the try wait its time and fail: the next
    // waits for an eighth of the log's room from there to its limit, rather
    // than holding every commit up until that reader ends.
    // Beginning the log again holds every commit up while it copies what
    // is left of the log and syncs the log and the file, in time that grows
    // with the pages written since the last sync (2 to 3 ms a thousand
    // pages on a virtual disk, under movie.asp's views). So past half the
    // limit the background thread first copies the whole log, while the
    // commits go on, and the try is made at the first commit after that
    // copy has ended, which leaves it only the pages written meanwhile
    // (about a millisecond). A copy under way would also make the try fail
    // at once, SQLite letting one checkpoint run at a time. The try waits
    // for the copy only once the log has passed three quarters of its
    // limit, leaving room for the commits made meanwhile.
    const int64_t half_limit = options_.wal_limit_bytes / 2;
    const int64_t log_bytes = log_frames_ * frame_bytes_;
    // (A log begun again by another program is a new one to copy.)
    if (log_bytes <= half_limit) restart_copy_asked_ = false;
    if (log_bytes > half_limit && log_frames_ >= restart_after_frames_) {
      const bool pressing = log_bytes > half_limit + half_limit / 2;
      if (!restart_copy_asked_ && !pressing) {
        checkpoints_.CopyNow(claim_->identity(), static_cast<int>(log_frames_));
        restart_copy_asked_ = true;
      } else if (pressing || !checkpoints_.Busy()) {
        checkpoints_.Drain();
        restart_copy_asked_ = false;
        restart_after_frames_ =
            Checkpoint(SQLITE_CHECKPOINT_RESTART)
                ? 0
                : log_frames_ + std::max<int64_t>(1, half_limit / frame_bytes_ / 8);
      }
    }
    return SQLITE_OK;
  }

  // One statement inside the transaction; its result code. A failure that
  // is not passing is the statement's own: its reason goes to refused.
  // What the statement may change joins `written`.
  int Run(const Pending& pending, std::optional<std::string>& refused,
          std::vector<StatementAccess>& written) {
    recorder_->Take();  // what was prepared before is not this statement's
    std::unique_ptr<Prepared> prepared = cache_.Take(pending.sql);
    if (!prepared) {
      sqlite3_stmt* made = nullptr;
      const int rc = sqlite3_prepare_v3(db_, pending.sql.c_str(), static_cast<int>(pending.sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &made, nullptr);
      if (rc != SQLITE_OK || !made) {
        sqlite3_finalize(made);
        if (IsPassing(rc)) return rc;
        refused = rc == SQLITE_OK ? "The statement text is empty" : sqlite3_errmsg(db_);
        return SQLITE_ERROR;
      }
      prepared = std::make_unique<Prepared>(made, recorder_->Take());
    }
    sqlite3_stmt* stmt = prepared->stmt;
    GiveBackOnExit idle([&] { cache_.Put(pending.sql, std::move(prepared)); });
    int rc = SQLITE_OK;
    try {
      for (size_t i = 0; i < pending.params.size() && rc == SQLITE_OK; ++i) {
        rc = BindVariant(stmt, static_cast<int>(i) + 1, pending.params[i]);
      }
    } catch (const Failure& f) {
      refused = f.description();
      rc = SQLITE_MISUSE;
    }
    if (rc == SQLITE_OK) {
      do rc = sqlite3_step(stmt);
      while (rc == SQLITE_ROW);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      // SQLite prepares a statement again when the schema changed (a
      // trigger added, say), and the recorder hears what it does now.
      if (StatementAccess again = recorder_->Take(); !again.empty()) {
        prepared->access = std::move(again);
      }
      // A batch runs the same few statements many times over.
      if (std::find(written.begin(), written.end(), prepared->access) == written.end()) {
        written.push_back(prepared->access);
      }
    }
    if (rc != SQLITE_OK && !IsPassing(rc) && !refused) refused = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
  }

  // Opens the writer's connection, or opens it anew on a file that was
  // moved in under the catalogue's name.
  int Open() {
    if (db_) {
      const std::optional<FileIdentity> now = FileIdentity::Of(path_);
      if (now && claim_->identity().SameFile(*now)) return SQLITE_OK;
      Close();
    }
    if (std::optional<FileClaim> claim = FileClaim::Take(path_)) claim_.emplace(std::move(*claim));
    if (!claim_) {
      last_error_ = "the catalogue file is missing or was replaced and the old one is still open";
      return SQLITE_CANTOPEN;
    }
    claim_->UsesSideFiles();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
      // Set once: setting an authorizer makes SQLite prepare every statement
      // of the connection again.
      recorder_.emplace(db_);
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, static_cast<int>(options_.busy_timeout.count()));
      // A log that was begun again is cut back to its limit, when it went
      // past it; one within it keeps its blocks, to be written over.
      const std::string limit =
          "pragma journal_size_limit=" + std::to_string(options_.wal_limit_bytes);
      rc = Exec(limit.c_str());
      // As the page handles: a commit is in the log, and so survives the
      // process, before the pages waiting on it go on; the log is synced to
      // the disk at checkpoints rather than at every commit.
      if (rc == SQLITE_OK) rc = Exec("pragma synchronous=normal");
      // In place of SQLite's checkpoint inside the commit.
      sqlite3_wal_hook(db_, &SqliteWriter::LogGrew, this);
      if (rc == SQLITE_OK) rc = ReadFrameBytes();
    }
    if (rc != SQLITE_OK) {
      last_error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      Close();
      return IsPassing(rc) ? rc : SQLITE_CANTOPEN;
    }
    // What others committed while the writer held no connection is not
    // known.
    ledger_.ChangedEverything();
    baseline_ = OthersVersion();
    return SQLITE_OK;
  }

  // The version of the file that only other connections' commits change
  // (SQLite's data_version); nullopt when it cannot be read.
  std::optional<int64_t> OthersVersion() {
    if (PrepareOnce(version_, "pragma data_version") != SQLITE_OK) return std::nullopt;
    std::optional<int64_t> version;
    if (sqlite3_step(version_->stmt) == SQLITE_ROW) version = sqlite3_column_int64(version_->stmt, 0);
    sqlite3_reset(version_->stmt);
    return version;
  }

  // Prepares sql into slot unless it is there from before: the statements
  // each commit runs are parsed once per connection.
  int PrepareOnce(std::unique_ptr<Prepared>& slot, const char* sql) {
    if (slot) return SQLITE_OK;
    sqlite3_stmt* made = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &made, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(made);
      return rc;
    }
    slot = std::make_unique<Prepared>(made, StatementAccess{});
    return SQLITE_OK;
  }

  // Runs the statement of a transaction's begin or end kept in slot.
  int Step(std::unique_ptr<Prepared>& slot, const char* sql) {
    if (int rc = PrepareOnce(slot, sql); rc != SQLITE_OK) return rc;
    const int rc = sqlite3_step(slot->stmt);
    sqlite3_reset(slot->stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Looks for commits of other connections since the last look, and notes
  // them in the ledger; the log index header that the look holds for, if
  // any. SQLite is asked only when the header changed since the last look.
  // Called with db_mutex_ held and the connection open.
  std::optional<LogIndexHeader::Bytes> CheckForOthers() {
    std::optional<LogIndexHeader::Bytes> last;
    {
      std::lock_guard lock(header_mutex_);
      last = checked_header_;
    }
    return LookForOthers(
        [&](const LogIndexHeader::Bytes& now) { return last && now == *last; });
  }

  // CheckForOthers, where only_ours(header read now) says whether the
  // header shows nothing since the last look but this connection's own
  // commits, which leave others' version as it was.
  template <typename OnlyOurs>
  std::optional<LogIndexHeader::Bytes> LookForOthers(const OnlyOurs& only_ours) {
    const uint64_t began = ledger_.CheckBegins();
    // Read before the look: a commit after it changes the header, and one
    // before it is what the look sees.
    std::optional<LogIndexHeader::Bytes> header;
    if (index_) header = index_->Read();
    if (header && baseline_ && only_ours(*header)) {
      ledger_.CheckEnded(began, false);
    } else {
      const std::optional<int64_t> now = OthersVersion();
      ledger_.CheckEnded(began, !now || now != baseline_);
      baseline_ = now;
      if (!now) header.reset();
    }
    std::lock_guard lock(header_mutex_);
    checked_header_ = header;
    // Holding the write lock, the connection has the log index open.
    if (!index_ && sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE) {
      index_ = LogIndexHeader::Of(db_);
    }
    return header;
  }

  // Whether nothing was committed by another connection since the log
  // index header was read for the last look: that look then holds for every
  // moment up to now, and the pages need neither the writer's connection
  // nor its next look. The header is as the look read it, or as the
  // writer's own last commit left it, in the same log, after a look made
  // holding the write lock: the ledger knows what that commit changed,
  // from before it is written. (The writer looks again after each commit;
  // a page that met the commit first waited for that look, a batch's time
  // and more under load.)
  bool NothingCommittedSinceLastCheck() {
    std::lock_guard lock(header_mutex_);
    if (!index_) return false;
    const LogIndexHeader::Bytes now = index_->Read();
    if (checked_header_ && now == *checked_header_) return true;
    return own_commit_ && LogIndexHeader::SameLog(now, own_commit_->before) &&
           LogIndexHeader::Frames(now) == own_commit_->frames;
  }

  // Whether NothingCommittedSinceLastCheck holds once the writer's commit
  // under way has ended, when one is: the header shows the commit some
  // microseconds before SQLite says how long it left the log, and a page
  // that meets it meanwhile waits that moment rather than for the look
  // after it.
  bool AfterOwnCommitStep() {
    return in_commit_step_.load() &&
           SpinUntil(kCommitStepWait, [&] { return !in_commit_step_.load(); }) &&
           NothingCommittedSinceLastCheck();
  }

  // The size of one page in the log: the file's page and its frame header.
  int ReadFrameBytes() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "pragma page_size", -1, &stmt, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      frame_bytes_ = sqlite3_column_int64(stmt, 0) + kFrameHeaderBytes;
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  void Close() {
    if (!db_) return;
    {
      std::lock_guard lock(header_mutex_);
      index_.reset();
      checked_header_.reset();
      own_commit_.reset();
    }
    version_.reset();
    begin_.reset();
    commit_.reset();
    baseline_.reset();
    log_frames_ = 0;
    restart_after_frames_ = 0;
    restart_copy_asked_ = false;
    cache_.Clear();
    recorder_.reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    claim_.reset();  // after the database is closed
  }

  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  // SQLite's call after each commit of the writer's connection, the log then
  // `frames` pages long.
  static int LogGrew(void* self, sqlite3*, const char*, int frames) {
    auto* writer = static_cast<SqliteWriter*>(self);
    writer->log_frames_ = frames;
    writer->grew_ = true;
    {
      std::lock_guard lock(writer->header_mutex_);
      writer->own_commit_.reset();
      if (writer->batch_before_) {
        writer->own_commit_ = OwnCommit{*writer->batch_before_, static_cast<uint32_t>(frames)};
      }
    }
    writer->checkpoints_.Committed(writer->claim_->identity(), frames);
    return SQLITE_OK;
  }

  void Rollback() {
    if (!sqlite3_get_autocommit(db_)) Exec("rollback");
  }

  // Copies the log into the database and begins it again (RESTART), or
  // also truncates it (TRUNCATE), waiting briefly for readers still on
  // older frames; true when it got that far.
  bool Checkpoint(int mode) {
    if (!db_) return false;
    // The readers it waits for are pages, whose reads last well under a
    // millisecond: it looks again every few microseconds, where SQLite's
    // own wait sleeps a millisecond, then two, then five, holding every
    // commit up meanwhile.
    const auto until = Clock::now() + std::chrono::milliseconds(kCheckpointBusyMs);
    sqlite3_busy_handler(
        db_,
        [](void* deadline, int) {
          if (Clock::now() >= *static_cast<const Clock::time_point*>(deadline)) return 0;
          std::this_thread::sleep_for(kCheckpointRetry);
          return 1;
        },
        const_cast<Clock::time_point*>(&until));
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, mode, nullptr, nullptr);
    sqlite3_busy_timeout(db_, static_cast<int>(options_.busy_timeout.count()));
    return rc == SQLITE_OK;
  }

  const std::string path_;
  const GroupCommitOptions options_;
  BackgroundCheckpoint checkpoints_;
  std::optional<FileClaim> claim_;  // on the file db_ has open
  sqlite3* db_ = nullptr;  // the writer thread's own
  StatementCache<Prepared> cache_;
  std::unique_ptr<Prepared> version_;  // "pragma data_version"
  std::unique_ptr<Prepared> begin_, commit_;  // of each batch's transaction
  std::optional<AccessRecorder> recorder_;  // what the statements prepared access
  // Guards db_ and what goes with it: the writer thread holds it while it
  // uses the connection, a page while it checks for others' commits.
  std::mutex db_mutex_;
  std::optional<int64_t> baseline_;  // others' version at the last check
  // The log index of the file db_ has open, and its header as read for the
  // last check; pages compare the two without db_mutex_.
  std::mutex header_mutex_;
  std::optional<LogIndexHeader> index_;
  std::optional<LogIndexHeader::Bytes> checked_header_;
  // The writer's last commit: the header its batch began with, looked at
  // holding the write lock, and the log's length it left.
  struct OwnCommit {
    LogIndexHeader::Bytes before;
    uint32_t frames;
  };
  std::optional<OwnCommit> own_commit_;
  std::optional<LogIndexHeader::Bytes> batch_before_;  // the writer thread's alone
  std::atomic<bool> in_commit_step_ = false;  // SQLite commits the writer's batch
  int64_t log_frames_ = 0;   // pages in the log after the last commit
  bool grew_ = false;        // the last commit wrote pages to the log
  int64_t frame_bytes_ = 0;  // what each takes
  bool restart_copy_asked_ = false;  // the copy before the next try was asked for
  int64_t restart_after_frames_ = 0;  // the log's length before the next try to begin it again
  ChangeLedger ledger_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work for the writer
  std::deque<Pending> queue_;
  std::deque<Pending> kept_;
  size_t retrying_ = 0;  // kept statements in the batch being written
  bool delayed_ = false;
  bool stopping_ = false;
  bool wal_dirty_ = false;
  Clock::time_point delayed_since_, retry_at_, stop_by_;
  Clock::duration retry_delay_ = kFirstRetry;
  std::string last_error_;
  std::thread thread_;
};

struct Registry {
  std::mutex mutex;
  std::optional<GroupCommitOptions> options;  // set while a service lives
  std::map<std::string, std::shared_ptr<SqliteWriter>> writers;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::shared_ptr<CatalogueWriter> WriterFor(const std::string& path) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (!r.options) return nullptr;
  auto& writer = r.writers[path];
  if (!writer) writer = std::make_shared<SqliteWriter>(path, *r.options);
  return writer;
}

GroupCommitService::GroupCommitService(GroupCommitOptions options) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.options = options;
}

GroupCommitService::~GroupCommitService() {
  std::map<std::string, std::shared_ptr<SqliteWriter>> writers;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.options.reset();
    writers.swap(r.writers);
  }
  for (auto& [path, writer] : writers) writer->Stop();
}

size_t GroupCommitService::kept() const {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  size_t kept = 0;
  for (const auto& [path, writer] : r.writers) kept += writer->kept();
  return kept;
}

}  // namespace zelvo
