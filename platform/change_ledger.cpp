#include "platform/change_ledger.h"

#include <algorithm>

namespace zelvo {

uint64_t ChangeLedger::Now() {
  std::lock_guard lock(mutex_);
  return moment_;
}

uint64_t ChangeLedger::Note() { return ++moment_; }

void ChangeLedger::Committing() {
  std::lock_guard lock(mutex_);
  committing_ = true;
  holds_write_lock_ = false;
}

void ChangeLedger::Committed(const std::vector<StatementAccess>& statements) {
  std::lock_guard lock(mutex_);
  // Noted after the commit could be seen: a read that began between the two
  // finds the commit under way, and one that began before finds the note
  // later than itself.
  for (const StatementAccess& s : statements) {
    if (s.other) everything_ = Note();
    for (const std::string& table : s.rows_changed) rows_[table] = Note();
    for (const TableColumn& c : s.updated) columns_[{c.table, c.column}] = Note();
  }
  committing_ = false;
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
  std::lock_guard lock(mutex_);
  if (changed) everything_ = Note();
  last_check_began_ = std::max(last_check_began_, began);
}

void ChangeLedger::HoldsWriteLock(bool holds) {
  std::lock_guard lock(mutex_);
  holds_write_lock_ = holds;
}

bool ChangeLedger::CheckedSince(uint64_t moment) {
  std::lock_guard lock(mutex_);
  return holds_write_lock_ || last_check_began_ > moment;
}

bool ChangeLedger::Unchanged(const std::vector<TableColumn>& reads, uint64_t since) {
  std::lock_guard lock(mutex_);
  if (committing_ || everything_ > since) return false;
  for (const TableColumn& read : reads) {
    if (auto it = rows_.find(read.table); it != rows_.end() && it->second > since) return false;
    if (read.column.empty()) continue;
    if (auto it = columns_.find({read.table, read.column});
        it != columns_.end() && it->second > since) {
      return false;
    }
  }
  return true;
}

}  // namespace zelvo
