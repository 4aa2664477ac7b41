// Copies an SQLite catalogue's write-ahead log back into the file on a
// thread of its own, so that the writer goes on committing meanwhile.
//
// A checkpoint syncs the log and then the file to the disk, which takes
// milliseconds: SQLite's own, run inside the commit that passes a thousand
// pages of log, held every page waiting on the writer for that long. This
// one is passive: it copies what no reader still needs and never waits for
// a reader or the writer. Each run opens the file afresh and lets it go, so
// that it keeps no handle on the file between runs (the file may be
// replaced whenever writing pauses), and it runs only on the file the
// writer has open. Thread-safe.
#ifndef ZELVO_PLATFORM_BACKGROUND_CHECKPOINT_H_
#define ZELVO_PLATFORM_BACKGROUND_CHECKPOINT_H_

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/database_file.h"

namespace zelvo {

class BackgroundCheckpoint {
 public:
  explicit BackgroundCheckpoint(std::string path);
  // Waits for a checkpoint under way; one only asked for is dropped.
  ~BackgroundCheckpoint();
  BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
  BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

  // A commit left the log `frames` pages long, on the file `file`. Once the
  // log has grown by kFramesBetween pages since the last checkpoint asked
  // for, one is started (or started again when the one under way ends).
  void Committed(const FileIdentity& file, int frames);
  // Asks for a checkpoint of the log as it is now, `frames` pages long, on
  // the file `file`: started at once, or when the one under way ends. Busy
  // holds until it has ended.
  void CopyNow(const FileIdentity& file, int frames);

  // Waits until no checkpoint is asked for or under way (for the writer's
  // own checkpoints, which SQLite would refuse while this one runs).
  void Drain();
  // Whether a checkpoint is asked for or under way.
  bool Busy();

  static constexpr int kFramesBetween = 1000;  // SQLite's own default

 private:
  void Loop();
  void Ask(const FileIdentity& file, int frames);  // with the lock held
  void Run(const FileIdentity& file);

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;      // asked for, or stopping
  std::condition_variable finished_;  // a run ended
  std::optional<FileIdentity> asked_;  // the file of the run asked for
  bool running_ = false;
  bool stopping_ = false;
  int frames_at_last_ask_ = 0;
  std::thread thread_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_BACKGROUND_CHECKPOINT_H_
