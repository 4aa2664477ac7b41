/*
 * Collects the tables and columns touched while statements are prepared, and answers whether one
 * statement's writes could alter another's reads. Callbacks add to a single StatementAccess that
 * accumulates across prepares until Take() empties it, so isolating one statement means calling
 * Take() before and after preparing it. Names are lowercased as they are recorded, and MayChange
 * then compares them exactly.
 */
#include "platform/sqlite_access.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "values/utf8.h"

namespace zelvo {
namespace {

// Names in the schema are matched without regard to case.
std::string Lower(const char* text) { return AsciiLower(text ? text : ""); }

template <class T>
void AddOnce(std::vector<T>& list, T item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

bool StatementAccess::MayChange(const TableColumn& read) const {
  // Changed rows affect a read of any column, but an updated column only reads of itself: updating
  // movies.title affects {movies, title}, not {movies, ""}, since the row count stays.
  return other || std::find(rows_changed.begin(), rows_changed.end(), read.table) != rows_changed.end() ||
         (!read.column.empty() && std::find(updated.begin(), updated.end(), read) != updated.end());
}

bool StatementAccess::MayChangeAny(const std::vector<TableColumn>& reads) const {
  return std::any_of(reads.begin(), reads.end(),
                     [&](const TableColumn& read) { return MayChange(read); });
}

AccessRecorder::AccessRecorder(sqlite3* db) : db_(db) {
  sqlite3_set_authorizer(db_, &AccessRecorder::Authorize, this);
}

// SQLite holds a bare pointer to this recorder, so it is unhooked while db_ is still open.
AccessRecorder::~AccessRecorder() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

StatementAccess AccessRecorder::Take() { return std::exchange(access_, {}); }

int AccessRecorder::Authorize(void* self, int action, const char* a, const char* b,
                              const char* /*database*/, const char* /*trigger*/) {
  StatementAccess& access = static_cast<AccessRecorder*>(self)->access_;
  const std::string first = Lower(a);
  const std::string second = Lower(b);
  switch (action) {
    case SQLITE_READ:
      AddOnce(access.reads, TableColumn{first, second});
      break;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
      AddOnce(access.rows_changed, first);
      break;
    case SQLITE_UPDATE:
      AddOnce(access.updated, TableColumn{first, second});
      break;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
      break;
    default:
      // An unlisted action makes MayChange answer true for every read.
      access.other = true;
  }
  return SQLITE_OK;
}

}  // namespace zelvo
