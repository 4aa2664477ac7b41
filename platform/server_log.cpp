/*
 * Builds time-stamped lines and hands them to a sink, one at a time under mutex_. WriteEvent goes
 * straight to Emit, while WriteLimited first consults the state kept for the kind in kinds_.
 * Exceptions are swallowed on both paths, so a failure to log does not reach the caller.
 */
#include "platform/server_log.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace zelvo {
namespace {

void WriteToStandardError(std::string_view line) {
  // write may take only part of the line, so the rest is sent again; an error other than an
  // interruption drops what remains.
  while (!line.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    line.remove_prefix(static_cast<size_t>(n));
  }
}

std::string LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

}  // namespace

ServerLog::ServerLog(Sink sink, Clock::duration interval)
    : sink_(std::move(sink)), interval_(interval) {}

ServerLog& ServerLog::Process() {
  static ServerLog log(WriteToStandardError, std::chrono::seconds(10));
  return log;
}

void ServerLog::SetProgram(std::string program) {
  std::lock_guard lock(mutex_);
  program_ = std::move(program);
}

void ServerLog::WriteEvent(std::string_view message) noexcept {
  try {
    std::lock_guard lock(mutex_);
    Emit(message);
  } catch (...) {
  }
}

bool ServerLog::WriteLimited(std::string_view kind, std::string_view message) noexcept {
  try {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
      it = kinds_.emplace(std::string(kind), KindState{}).first;
    } else if (now - it->second.last < interval_) {
      ++it->second.left_out;
      return false;
    }
    std::string line(message);
    if (it->second.left_out > 0) {
      line += " (" + std::to_string(it->second.left_out) + " more like it left out)";
    }
    // The interval runs from the last line written, not from those left out. With 10 seconds,
    // failures at 0, 3, 7 and 12 write the first and the last, which reports 2 left out.
    it->second = KindState{now, 0};
    Emit(line);
    return true;
  } catch (...) {
    return false;
  }
}

void ServerLog::Emit(std::string_view message) noexcept {
  try {
    std::string line = LocalTime();
    line += ' ';
    line += program_;
    line += ": ";
    line += message;
    line += '\n';
    // The sink runs with mutex_ held, so it must not write to this log itself.
    sink_(line);
  } catch (...) {
  }
}

}  // namespace zelvo
