/*
 * Counts, in one process-wide table keyed by the path text, the claims open on each path and the
 * identity they share. Take joins an entry or waits while it belongs to another inode; the
 * destructor counts down, and the last claim erases the entry and wakes the waiters.
 */
#include "platform/database_file.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace zelvo {
namespace {

struct OpenFile {
  FileIdentity identity;
  int handles = 0;
  bool side_files = false;  // some handle used the -wal and -shm files
};

struct OpenFiles {
  std::mutex mutex;
  std::condition_variable closed;  // the last claim on some file was released
  std::unordered_map<std::string, OpenFile> by_path;
};

OpenFiles& Registry() {
  static OpenFiles files;
  return files;
}

}  // namespace

std::optional<FileIdentity> FileIdentity::Of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool FileIdentity::SameFile(const FileIdentity& other) const {
  return device == other.device && inode == other.inode;
}

bool FileIdentity::Unchanged(const FileIdentity& other) const {
  return SameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileClaim> FileClaim::Take(const std::string& path,
                                        std::chrono::milliseconds wait) {
  const std::optional<FileIdentity> now = FileIdentity::Of(path);
  if (!now) return std::nullopt;
  OpenFiles& files = Registry();
  std::unique_lock lock(files.mutex);
  // With two claims on inode 7, a third for inode 7 joins at once, while one for inode 9 waits
  // until both are gone.
  const auto free = [&] {
    const auto it = files.by_path.find(path);
    return it == files.by_path.end() || it->second.handles == 0 ||
           it->second.identity.SameFile(*now);
  };
  // The default wait of zero makes this a single test that does not block.
  if (!files.closed.wait_for(lock, wait, free)) return std::nullopt;
  OpenFile& file = files.by_path[path];
  file.identity = *now;
  ++file.handles;
  return FileClaim(path, *now);
}

FileClaim::FileClaim(std::string path, FileIdentity identity)
    : path_(std::move(path)), identity_(identity) {}

FileClaim::FileClaim(FileClaim&& other) noexcept
    : path_(std::move(other.path_)), identity_(other.identity_) {
  // A moved-from string need not be empty, and the destructor takes an empty path to mean no
  // claim.
  other.path_.clear();
}

void FileClaim::UsesSideFiles() const {
  OpenFiles& files = Registry();
  std::lock_guard lock(files.mutex);
  files.by_path[path_].side_files = true;
}

FileClaim::~FileClaim() {
  if (path_.empty()) return;
  OpenFiles& files = Registry();
  std::lock_guard lock(files.mutex);
  auto it = files.by_path.find(path_);
  if (it == files.by_path.end() || --it->second.handles > 0) return;
  const std::optional<FileIdentity> now = FileIdentity::Of(path_);
  // Unlinking under the lock, before the entry goes, keeps a new claim from being granted while
  // the old side files remain.
  if (it->second.side_files && !(now && now->SameFile(it->second.identity))) {
    ::unlink((path_ + "-wal").c_str());
    ::unlink((path_ + "-shm").c_str());
  }
  files.by_path.erase(it);
  // Waiters for all paths share this condition, so each must wake and test its own.
  files.closed.notify_all();
}

}  // namespace zelvo
