// The header of a WAL catalogue's shared log index, read straight from the
// memory SQLite shares it in.
//
// SQLite keeps the index of a database's write-ahead log in the "-shm" file
// beside it, which every connection to the file maps, in every process. The
// index begins with a header that each commit rewrites, by whichever
// connection: its length of the log in pages, the log's salts (new each time
// the log begins again from its start) and the running checksum of the log's
// contents. So two reads of it that are the same show that nothing was
// committed between them; a checkpoint, which only copies the log back into
// the file, leaves it as it was.
//
// The header is read without SQLite's locks. A read made while a commit
// rewrites it may mix the two, and then matches neither: it can only say
// "changed". The copy read is the first of the two SQLite keeps, which it
// writes last. Layout: https://sqlite.org/walformat.html ("The WAL-Index
// Format").
#ifndef ZELVO_PLATFORM_LOG_INDEX_HEADER_H_
#define ZELVO_PLATFORM_LOG_INDEX_HEADER_H_

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zelvo {

class LogIndexHeader {
 public:
  // The first copy of the header: sizeof(WalIndexHdr) in SQLite.
  static constexpr size_t kBytes = 48;
  using Bytes = std::array<unsigned char, kBytes>;

  // Maps the log index of the catalogue at database_path, read-only.
  // nullopt when it is missing or shorter than its header. The caller keeps
  // a connection to the catalogue open meanwhile (SQLite may remove and
  // make anew a log index no connection has open, and this one would then
  // read the old one).
  static std::optional<LogIndexHeader> Map(const std::string& database_path);

  LogIndexHeader(LogIndexHeader&&) noexcept = default;
  LogIndexHeader& operator=(LogIndexHeader&&) noexcept = default;
  ~LogIndexHeader();

  // The header as it stands now.
  Bytes Read() const;

 private:
  explicit LogIndexHeader(const unsigned char* mapped) : mapped_(mapped) {}
  struct Unmap {
    void operator()(const unsigned char* p) const;
  };
  std::unique_ptr<const unsigned char, Unmap> mapped_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_LOG_INDEX_HEADER_H_
