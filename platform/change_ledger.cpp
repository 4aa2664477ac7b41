/*
 * Stamps changes with numbers of one growing sequence: by table for rows gained or lost, by column
 * for updates, and once for everything. Committing publishes what a commit may change, Committed
 * turns that into stamps, and Unchanged compares both with a result's moment. Checks run from
 * CheckBegins to CheckEnded, which wakes the threads in WaitForCheck.
 */
#include "platform/change_ledger.h"

#include <algorithm>
#include <utility>

namespace zelvo {

uint64_t ChangeLedger::Now() { return moment_.load(); }

// fetch_add returns the old value, hence the 1: at moment 7 a note gets 8, later than a read begun
// at 7.
uint64_t ChangeLedger::Note() { return moment_.fetch_add(1) + 1; }

void ChangeLedger::Committing(std::vector<StatementAccess> statements) {
  std::lock_guard lock(mutex_);
  committing_ = std::move(statements);
  holds_write_lock_ = false;
}

void ChangeLedger::Committed() {
  std::lock_guard lock(mutex_);
  // Noted after the commit could be seen: a read that began between the two
  // finds the commit under way, and one that began before finds the note
  // later than itself.
  for (const StatementAccess& s : committing_) {
    if (s.other) everything_ = Note();
    for (const std::string& table : s.rows_changed) rows_[table] = Note();
    for (const TableColumn& c : s.updated) columns_[{c.table, c.column}] = Note();
  }
  // Cleared under the same lock as the notes, so Unchanged finds a change either pending or
  // stamped, with no gap between.
  committing_.clear();
}

void ChangeLedger::ChangedEverything() {
  std::lock_guard lock(mutex_);
  everything_ = Note();
}

uint64_t ChangeLedger::CheckBegins() {
  std::lock_guard lock(mutex_);
  return Note();
}

void ChangeLedger::CheckEnded(uint64_t began, bool changed) {
  {
    std::lock_guard lock(mutex_);
    if (changed) everything_ = Note();
    // An older check that ends late must not move the mark back: after 9, one begun at 5 leaves 9.
    last_check_began_ = std::max(last_check_began_, began);
  }
  checked_.notify_all();
}

void ChangeLedger::HoldsWriteLock(bool holds) {
  {
    std::lock_guard lock(mutex_);
    holds_write_lock_ = holds;
  }
  // Letting the lock go makes no waiter's condition true, so it wakes nobody.
  if (holds) checked_.notify_all();
}

bool ChangeLedger::CheckedSince(uint64_t moment) {
  std::lock_guard lock(mutex_);
  return holds_write_lock_ || last_check_began_ > moment;
}

bool ChangeLedger::WaitForCheck(uint64_t moment, std::chrono::nanoseconds wait) {
  std::unique_lock lock(mutex_);
  return checked_.wait_for(lock, wait,
                           [&] { return holds_write_lock_ || last_check_began_ > moment; });
}

bool ChangeLedger::Unchanged(const std::vector<TableColumn>& reads, uint64_t since) {
  std::lock_guard lock(mutex_);
  return everything_ <= since && !Touched(reads, since);
}

bool ChangeLedger::Touched(const std::vector<TableColumn>& reads, uint64_t since) const {
  for (const TableColumn& read : reads) {
    if (auto it = rows_.find(read.table); it != rows_.end() && it->second > since) return true;
    // A read without a column depends on the table's rows alone, so column updates leave it
    // unchanged.
    if (!read.column.empty()) {
      if (auto it = columns_.find({read.table, read.column});
          it != columns_.end() && it->second > since) {
        return true;
      }
    }
    for (const StatementAccess& s : committing_) {
      if (s.MayChange(read)) return true;
    }
  }
  return false;
}

}  // namespace zelvo
