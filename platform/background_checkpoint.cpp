#include "platform/background_checkpoint.h"

#include <sqlite3.h>

namespace zelvo {

BackgroundCheckpoint::BackgroundCheckpoint(std::string path) : path_(std::move(path)) {
  thread_ = std::thread([this] { Loop(); });
}

BackgroundCheckpoint::~BackgroundCheckpoint() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  thread_.join();
}

void BackgroundCheckpoint::Committed(const FileIdentity& file, int frames) {
  std::lock_guard lock(mutex_);
  // A log shorter than at the last ask was restarted from its beginning.
  if (frames < frames_at_last_ask_) frames_at_last_ask_ = 0;
  if (frames - frames_at_last_ask_ < kFramesBetween) return;
  Ask(file, frames);
}

void BackgroundCheckpoint::CopyNow(const FileIdentity& file, int frames) {
  std::lock_guard lock(mutex_);
  Ask(file, frames);
}

void BackgroundCheckpoint::Ask(const FileIdentity& file, int frames) {
  frames_at_last_ask_ = frames;
  asked_ = file;
  wake_.notify_one();
}

void BackgroundCheckpoint::Drain() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return !asked_ && !running_; });
}

bool BackgroundCheckpoint::Busy() {
  std::lock_guard lock(mutex_);
  return asked_ || running_;
}

void BackgroundCheckpoint::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || asked_; });
    if (stopping_) return;
    const FileIdentity file = *asked_;
    asked_.reset();
    running_ = true;
    lock.unlock();
    Run(file);
    lock.lock();
    running_ = false;
    finished_.notify_all();
  }
}

void BackgroundCheckpoint::Run(const FileIdentity& file) {
  // Only on the file the writer has open: a file moved in under the name
  // meanwhile has a log of its own.
  std::optional<FileClaim> claim = FileClaim::Take(path_);
  if (!claim || !claim->identity().SameFile(file)) return;
  claim->UsesSideFiles();
  sqlite3* db = nullptr;
  // A first read opens the log: before it the connection does not know the
  // file is in WAL mode, and its checkpoint does nothing.
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
          SQLITE_OK &&
      sqlite3_exec(db, "pragma schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
    // A failure (another checkpoint under way, the disk) leaves the log for
    // the next one; the writer's checkpoint at its limit still bounds it.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
}

}  // namespace zelvo
