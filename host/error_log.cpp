/*
 * Appends masked lines to the error log. WriteLogLine takes its text from LogLine and its path
 * from LogDirectory, then opens, writes and closes the file. Folder and secret sit in one object
 * behind a mutex that is not recursive, so none of the functions that lock it may be called while
 * it is held.
 */
#include "host/error_log.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/password_mask.h"
#include "platform/stderr_report.h"

namespace zelvo {
namespace {

// Set at start-up, before any page runs; read-only while pages run.
struct LogSettings {
  std::mutex mutex;
  std::filesystem::path directory;
  std::string secret;
};

LogSettings& Settings() {
  static LogSettings settings;
  return settings;
}

// Looks up its own address, which gives the binary this code was linked into; the current folder
// is the fallback.
std::filesystem::path LibraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&LibraryDirectory), &info) && info.dli_fname) {
    return std::filesystem::absolute(info.dli_fname).parent_path();
  }
  return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path LogDirectory() {
  LogSettings& s = Settings();
  std::lock_guard lock(s.mutex);
  // Settled on first use and stored, so a later change of the current folder does not move the
  // log.
  if (s.directory.empty()) s.directory = LibraryDirectory();
  return s.directory;
}

void SetLogDirectory(std::filesystem::path directory) {
  LogSettings& s = Settings();
  std::lock_guard lock(s.mutex);
  s.directory = std::move(directory);
}

void SetLogSecret(std::string secret) {
  LogSettings& s = Settings();
  std::lock_guard lock(s.mutex);
  s.secret = std::move(secret);
}

std::string LogLine(const Date& when, std::string_view message) {
  std::string secret;
  {
    LogSettings& s = Settings();
    std::lock_guard lock(s.mutex);
    // Copied so that masking runs without the lock.
    secret = s.secret;
  }
  return when.DateAndTimeText() + "    " + MaskPassword(message, secret) + "\r\n";
}

void WriteLogLine(std::string_view message) noexcept {
  try {
    const std::string line = LogLine(Date::Now(), message);
    const std::string path = (LogDirectory() / kLogFileName).string();
    FILE* f = std::fopen(path.c_str(), "ab");
    bool written = f != nullptr;
    if (f) {
      written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
      // fclose stands first so that it runs even after a short write; buffered bytes may fail only
      // here.
      written = std::fclose(f) == 0 && written;
    }
    // The pages never learn of it; whoever runs the program does, once for
    // each kind of failure.
    if (!written) {
      // Saved before the string building below can change errno.
      const int error = errno;
      ReportOnce("error log " + std::to_string(error),
                 "cannot write the error log " + path + ": " + std::strerror(error) +
                     " (later failures of this kind are not reported)");
    }
  } catch (...) {
  }
}

}  // namespace zelvo
