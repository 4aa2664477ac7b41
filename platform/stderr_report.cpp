/*
 * Writes prefixed lines to standard error and drops repeats by kind. The public functions share
 * one state and hold its mutex through the write, so deciding, counting and writing are one step.
 * Kinds are never removed, so callers should pass a limited set of them.
 */
#include "platform/stderr_report.h"

#include <unistd.h>

#include <map>
#include <mutex>

namespace zelvo {
namespace {

struct KindState {
  std::chrono::steady_clock::time_point last;
  bool reported = false;
  long held_back = 0;
};

struct Reports {
  std::mutex mutex;
  std::string program = "zelvo";
  std::map<std::string, KindState, std::less<>> kinds;
};

// Built on first use, so even another file's static initialiser can report.
Reports& State() {
  static Reports reports;
  return reports;
}

// One write(2) per line, so lines of several threads never mix.
void WriteLine(const std::string& program, std::string_view text) {
  std::string line = program + ": " + std::string(text) + "\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;  // standard error itself is gone: nothing more to do
    // A short write goes on with the rest of the line.
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void Report(std::string_view text) {
  Reports& r = State();
  std::lock_guard lock(r.mutex);
  WriteLine(r.program, text);
}

bool ReportOnce(std::string_view kind, std::string_view text) {
  Reports& r = State();
  std::lock_guard lock(r.mutex);
  KindState& state = r.kinds[std::string(kind)];
  // ReportAtMostEvery sets the same flag, so a kind it wrote stays silent here.
  if (state.reported) return false;
  state.reported = true;
  WriteLine(r.program, text);
  return true;
}

bool ReportAtMostEvery(std::string_view kind, std::chrono::steady_clock::duration interval,
                       std::string_view text) {
  Reports& r = State();
  std::lock_guard lock(r.mutex);
  KindState& state = r.kinds[std::string(kind)];
  const auto now = std::chrono::steady_clock::now();
  // With a 60 s interval, calls at 0, 10 and 70 s write, hold back, then write with a count of 1.
  // Held-back calls leave last unchanged, so a steady stream cannot postpone the next line.
  if (state.reported && now - state.last < interval) {
    ++state.held_back;
    return false;
  }
  std::string line(text);
  if (state.held_back > 0) {
    line += " (" + std::to_string(state.held_back) + " more like it since the last report)";
  }
  state.reported = true;
  state.last = now;
  state.held_back = 0;
  WriteLine(r.program, line);
  return true;
}

void SetReportProgram(std::string name) {
  Reports& r = State();
  std::lock_guard lock(r.mutex);
  r.program = std::move(name);
}

}  // namespace zelvo
