// Which file an SQLite catalogue path names, and the handles this process
// holds open on it.
//
// A catalogue may be replaced under a running server (a new file moved over
// the old name, or the old one deleted and made anew). A handle notices by
// comparing the file's identity (device and inode) with the one it opened.
// While handles on the old file are still open, no handle may open the new
// one: the -wal and -shm files beside the catalogue are named after the path
// and still belong to the old file, so a connection to the new file would
// read the old file's pages, and a checkpoint would write them into it.
// SQLite leaves them in place when the file it has open was moved away, so
// the claim of the last handle on the old file removes them; until then
// opening the path fails. Thread-safe.
#ifndef ZELVO_PLATFORM_DATABASE_FILE_H_
#define ZELVO_PLATFORM_DATABASE_FILE_H_

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>

namespace zelvo {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  // The identity of the file path names now; nullopt when there is none.
  static std::optional<FileIdentity> Of(const std::string& path);

  bool SameFile(const FileIdentity& other) const;
  // The same file, with the same size and modification time.
  bool Unchanged(const FileIdentity& other) const;
};

// One open handle's claim on the file a path names; released when destroyed.
class FileClaim {
 public:
  // Claims the file that path names now for a handle about to open it.
  // nullopt when there is no file, or when handles on another file that
  // stood under the same name are still open after waiting up to `wait`
  // for them to close (the handles lent to pages close as the pages end,
  // the catalogue writer's once writing pauses).
  static std::optional<FileClaim> Take(const std::string& path,
                                       std::chrono::milliseconds wait = {});

  FileClaim(FileClaim&& other) noexcept;
  FileClaim& operator=(FileClaim&&) = delete;
  ~FileClaim();

  const FileIdentity& identity() const { return identity_; }

  // The handle uses the -wal and -shm files beside the catalogue (it does
  // not read it as immutable), so they go with the last claim on the file.
  void UsesSideFiles() const;

 private:
  FileClaim(std::string path, FileIdentity identity);

  std::string path_;  // empty once moved from
  FileIdentity identity_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_DATABASE_FILE_H_
