// What this process knows of the changes to one catalogue file: which
// tables gained or lost rows and which columns changed, as of which moment.
//
// The pages keep small results (the counters, a listing's row count) while
// the file is unchanged. Every commit changes the file, and the two pages
// that write do so on every view, so the results would hardly ever be kept
// at all, although what those pages write (a movie's view count, a
// referrer row) changes no counter. The catalogue's writer, which makes
// every commit of this process, notes here what each of its commits may
// have changed; a change made by any other connection (another program, a
// handle writing inside its own transaction) it cannot see it make, so the
// writer looks for one (checks) and notes it as a change of everything.
//
// Moments are numbers of one sequence that grows at every note and every
// check. A result computed in a read that began after moment `since` is
// still the answer, in a read that began before moment `now`, when
// Unchanged(reads, since, now) holds; the caller supplies the check that
// looks for changes by others. Thread-safe.
#ifndef ZELVO_PLATFORM_CHANGE_LEDGER_H_
#define ZELVO_PLATFORM_CHANGE_LEDGER_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sqlite_access.h"

namespace zelvo {

class ChangeLedger {
 public:
  // The current moment.
  uint64_t Now();

  // The writer is about to commit statements: until Committed, no result
  // that reads what they may change counts as unchanged. It no longer holds
  // the write lock (HoldsWriteLock(false)).
  void Committing(std::vector<StatementAccess> statements);
  // The commit ended (committed or not); what its statements may have
  // changed is noted.
  void Committed();
  // Something may have changed everything (another connection's commit,
  // or a history the writer did not watch).
  void ChangedEverything();

  // A check for other connections' commits begins: its moment.
  uint64_t CheckBegins();
  // That check found everything as it was (changed false) or not.
  void CheckEnded(uint64_t began, bool changed);
  // The writer took the write lock and checked since (true), or is about
  // to let it go (false). While it holds it, others can commit nothing, so
  // the last check holds for every moment.
  void HoldsWriteLock(bool holds);
  // Whether a check that began after `moment` has ended, or holds for it.
  bool CheckedSince(uint64_t moment);
  // CheckedSince(moment), waiting up to `wait` for it to hold.
  bool WaitForCheck(uint64_t moment, std::chrono::nanoseconds wait);

  // Whether nothing that `reads` depends on was noted after `since`, nor
  // is being committed. Meaningful only once CheckedSince(now) holds for
  // the `now` of the read it answers.
  bool Unchanged(const std::vector<TableColumn>& reads, uint64_t since);

 private:
  uint64_t Note();  // with the lock held
  // Whether a read of `reads` may find something noted after `since`, or
  // what is being committed.
  bool Touched(const std::vector<TableColumn>& reads, uint64_t since) const;

  std::mutex mutex_;
  std::condition_variable checked_;  // a check ended, or the write lock was taken
  // Advanced with the lock held; read without it, since every page asks for
  // the moment as its read begins.
  std::atomic<uint64_t> moment_ = 0;
  uint64_t everything_ = 0;  // moment of the last change of everything
  std::map<std::string, uint64_t> rows_;                          // by table
  std::map<std::pair<std::string, std::string>, uint64_t> columns_;  // by table and column
  std::vector<StatementAccess> committing_;
  bool holds_write_lock_ = false;
  uint64_t last_check_began_ = 0;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_CHANGE_LEDGER_H_
