#include "platform/log_index_header.h"

#include <atomic>
#include <cstring>
#include <string_view>

namespace zelvo {
namespace {

// The size of the pieces SQLite maps the log index in; a mapping already
// made is asked for with the same size.
constexpr int kIndexPieceBytes = 32768;

// Where the header holds the log's length (a 32-bit number in the machine's
// order) and its two salts.
constexpr size_t kFramesAt = 16;
constexpr size_t kSaltsAt = 32;
constexpr size_t kSaltsBytes = 8;

bool InWalMode(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(db, "pragma main.journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    wal = mode && std::string_view(mode) == "wal";
  }
  sqlite3_finalize(stmt);
  return wal;
}

}  // namespace

std::optional<LogIndexHeader> LogIndexHeader::Of(sqlite3* db) {
  // Asked first: for a database in another mode, mapping would make it a
  // log index.
  if (!InWalMode(db)) return std::nullopt;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) {
    return std::nullopt;
  }
  volatile void* mapped = nullptr;
  // Not extended: only a piece the connection has mapped already.
  if (file->pMethods->xShmMap(file, 0, kIndexPieceBytes, 0, &mapped) != SQLITE_OK || !mapped) {
    return std::nullopt;
  }
  return LogIndexHeader(mapped);
}

LogIndexHeader::Bytes LogIndexHeader::Read() const {
  Bytes bytes;
  // Another process writes this memory: the copy is taken once, and what
  // the caller read before it (as a moment) stays before it.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::memcpy(bytes.data(), const_cast<const void*>(mapped_), kBytes);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return bytes;
}

uint32_t LogIndexHeader::Frames(const Bytes& header) {
  uint32_t frames;
  std::memcpy(&frames, header.data() + kFramesAt, sizeof frames);
  return frames;
}

bool LogIndexHeader::SameLog(const Bytes& a, const Bytes& b) {
  return std::memcmp(a.data() + kSaltsAt, b.data() + kSaltsAt, kSaltsBytes) == 0;
}

}  // namespace zelvo
