// The server's own log: start, stop, reload, and the failures that the pages
// absorb (a catalogue that cannot be reached, a log file that cannot be
// written). Unlike the access log it records events of the process, not
// requests; unlike QuillonLog.Log it is the host's, not the component's.
//
// One line per event on standard error, which the journal keeps under
// systemd:
//   2026-03-05 09:07:00 zelvo-serve: reloaded the configuration
// Each line is written whole with one write(2), so lines from several
// threads never interleave. Never throws toward its caller.
//
// Failures can come once per request, so a failure is written through
// WriteLimited under a kind ("catalogue", "access-log" ...): at most one line
// per kind in each interval; the next line of that kind says how many were
// left out in between. Events (WriteEvent) are always written.
#ifndef ZELVO_PLATFORM_SERVER_LOG_H_
#define ZELVO_PLATFORM_SERVER_LOG_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace zelvo {

class ServerLog {
 public:
  using Clock = std::chrono::steady_clock;
  // Receives each whole line, newline included.
  using Sink = std::function<void(std::string_view line)>;

  ServerLog(Sink sink, Clock::duration interval);

  // The process's log: standard error, one line per kind every 10 seconds.
  static ServerLog& Process();

  // The program name each line carries ("zelvo-serve"); set once at start.
  void SetProgram(std::string program);

  void WriteEvent(std::string_view message) noexcept;

  // Writes message unless a line of the same kind was written less than one
  // interval ago; returns whether it was written.
  bool WriteLimited(std::string_view kind, std::string_view message) noexcept;

 private:
  struct KindState {
    Clock::time_point last;
    uint64_t left_out = 0;
  };

  void Emit(std::string_view message) noexcept;  // with mutex_ held

  std::mutex mutex_;
  Sink sink_;
  Clock::duration interval_;
  std::string program_ = "zelvo";
  std::map<std::string, KindState, std::less<>> kinds_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_SERVER_LOG_H_
