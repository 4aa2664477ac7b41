// The header of a WAL catalogue's shared log index, read straight from the
// memory SQLite shares it in.
//
// SQLite keeps the index of a database's write-ahead log in the "-shm" file
// beside it, which every connection to the file maps, in every process. The
// index begins with a header that each commit rewrites, by whichever
// connection: its length of the log in pages, the log's salts (new each time
// the log begins again from its start) and the running checksum of the log's
// contents. So two reads of it that are the same show that nothing was
// committed between them. A checkpoint that copies the log back into the
// file leaves it as it was; one that also empties the log writes it anew,
// which reads as a change.
//
// The header is read without SQLite's locks. A read made while a commit
// rewrites it may mix the two, and then matches neither: it can only say
// "changed". The copy read is the first of the two SQLite keeps, which it
// writes last. Layout: https://sqlite.org/walformat.html ("The WAL-Index
// Format").
//
// The memory is the one SQLite mapped for a connection, asked of SQLite's
// own file object: opening the "-shm" file anew and closing it would drop
// every lock this process holds on it (POSIX locks belong to the process,
// and go with any descriptor of the file), and another process could then
// set the index up again under SQLite's feet.
#ifndef ZELVO_PLATFORM_LOG_INDEX_HEADER_H_
#define ZELVO_PLATFORM_LOG_INDEX_HEADER_H_

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelvo {

class LogIndexHeader {
 public:
  // The first copy of the header: sizeof(WalIndexHdr) in SQLite.
  static constexpr size_t kBytes = 48;
  using Bytes = std::array<unsigned char, kBytes>;

  // The log index of db's main database as SQLite has it mapped for db;
  // nullopt when the database is not in WAL mode or db has no log index
  // open. Valid while db stays open; used from any thread.
  static std::optional<LogIndexHeader> Of(sqlite3* db);

  // The header as it stands now.
  Bytes Read() const;

  // The log's length in pages that a header gives (mxFrame).
  static uint32_t Frames(const Bytes& header);
  // Whether two headers are of the same log, not begun again from its start
  // between them (the salts are the same).
  static bool SameLog(const Bytes& a, const Bytes& b);

 private:
  explicit LogIndexHeader(const volatile void* mapped) : mapped_(mapped) {}
  const volatile void* mapped_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_LOG_INDEX_HEADER_H_
