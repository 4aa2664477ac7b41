// Group commit of the catalogue's writes (a movie's view, a referrer row).
//
// Each writing statement the pages run on an SQLite catalogue goes to the
// one writer thread of that file, which runs every statement waiting at the
// time in one transaction. Send returns at once; the page's handle waits for
// the commit before the page reads what the statement changes and before
// the page's answer goes out (platform/sqlite_database), so what the page
// reads includes its own write and an answered write survives the process
// being killed. One writer per file also means the server's threads never
// wait on each other for the write lock.
//
// When the write lock stays with another program past the busy time-out, or
// the disk is full, the statements are kept in memory, the pages go on at
// once (their own write not yet visible), and the writer retries until the
// database takes them; the delay and its end are reported on standard
// error, at most every few seconds. Nothing is dropped silently: a
// statement the database refuses for what it is (a missing table, a
// constraint) fails where it is waited for, and what is still kept when the
// writers stop is reported.
//
// The writer keeps the write-ahead log bounded: every thousand pages of log
// are copied back into the file on a thread of its own
// (platform/background_checkpoint); when the log passes half its limit that
// thread copies all of it, and then the writer copies what came meanwhile
// and begins the log again from its start, keeping the file's blocks to
// write over; whenever writing pauses it empties the log (readers that keep
// their read transactions short let that finish at once; while a reader
// stays on older pages, a failed try at half the limit is made again only
// after an eighth of the log's room to its limit). Group commit is in force
// only while a GroupCommitService lives; otherwise handles write for
// themselves.
#ifndef ZELVO_PLATFORM_GROUP_COMMIT_H_
#define ZELVO_PLATFORM_GROUP_COMMIT_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlite_access.h"
#include "values/variant.h"

namespace zelvo {

struct GroupCommitOptions {
  // How long one attempt waits for the write lock.
  std::chrono::milliseconds busy_timeout{1000};
  // The write-ahead log is checkpointed and truncated before it reaches this.
  int64_t wal_limit_bytes = int64_t{64} << 20;
  // Statements kept at most while the database takes none; one more fails.
  size_t max_kept = 1000000;
  // How long stopping waits for kept statements to be written.
  std::chrono::milliseconds stop_deadline{5000};
};

class CatalogueWriter;

// The writer of the SQLite file at path while group commit is in force;
// nullptr otherwise.
std::shared_ptr<CatalogueWriter> WriterFor(const std::string& path);

class CatalogueWriter {
 public:
  enum class Outcome {
    kCommitted,  // in the database
    kKept,       // kept in memory, to be written when the database takes it
  };

  // A statement handed to the writer, whose end is waited for later.
  class Sent {
   public:
    virtual ~Sent() = default;
    // Waits until the statement is committed or kept; throws Failure when
    // the database refused the statement itself. Called at most once.
    virtual Outcome Wait() = 0;
  };

  virtual ~CatalogueWriter() = default;

  // Hands one writing statement in SQLite's dialect, its "?" marks bound to
  // params, to the writer, and returns at once. Statements are committed in
  // the order they were sent. What this returns must not outlive the
  // writer.
  virtual std::unique_ptr<Sent> Send(const std::string& sql, const std::vector<Variant>& params) = 0;

  // The moment now, of the writer's ledger of changes (change_ledger.h).
  virtual uint64_t Moment() = 0;
  // Whether a result that reads `reads`, computed in a read that began
  // after moment `since`, is still the answer in a read that began before
  // moment `now`: nothing it reads was changed by this process's commits
  // since, and no other connection has committed since (which the writer
  // checks now, unless a check began after `now` already or the log index
  // shows that nothing was committed since the last). While the writer is
  // using its connection, waits up to `wait` for its next check (what
  // reading the result again would cost). False when that cannot be known
  // in time, as while the writer holds no connection.
  virtual bool Unchanged(const std::vector<TableColumn>& reads, uint64_t since, uint64_t now,
                         std::chrono::nanoseconds wait) = 0;
};

// Puts group commit in force for its lifetime. Destroying it writes what is
// kept (waiting up to stop_deadline), reports on standard error what could
// not be written, and stops the writers.
class GroupCommitService {
 public:
  explicit GroupCommitService(GroupCommitOptions options);
  ~GroupCommitService();
  GroupCommitService(const GroupCommitService&) = delete;
  GroupCommitService& operator=(const GroupCommitService&) = delete;

  // Statements kept in memory now, over every writer.
  size_t kept() const;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_GROUP_COMMIT_H_
