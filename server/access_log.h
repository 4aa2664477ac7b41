// The access log: one line per answered request in the combined log format
// followed by the request time in seconds (nginx's $request_time: from the
// first byte of the request to the last byte of the answer written)
//   host - - [day/month/year:hour:minute:second zone] "request line" status bytes "referer" "user agent" 0.003
// or, with access_log_format = "json", one JSON object per line with the
// same fields (ASCII only, so no byte of a request can break the line),
// written to standard output or appended to a file. Quotes, backslashes and
// bytes outside printable ASCII in the quoted fields are escaped ("\x0a"), so
// a request cannot forge a line. Cookies and other headers are never logged.
// Safe to use from any thread. Lines are written whole and at once, never
// held back for later: the thread that finds the log idle writes its line
// with one write, together with the lines other threads recorded meanwhile,
// which do not wait for it. A line that cannot be written is lost, and the
// first failure of each kind is reported on standard error with its reason.
#ifndef ZELVO_SERVER_ACCESS_LOG_H_
#define ZELVO_SERVER_ACCESS_LOG_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <optional>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "dispatch/http_types.h"

namespace zelvo {

// What the log keeps of one answered request, taken when the answer is sent
// and written when it has gone out.
struct AccessRecord {
  std::string remote_address;
  std::time_t time = 0;
  std::optional<std::string> request_line;  // none when no request was read
  std::string referer, user_agent;
  unsigned status = 0;
  uint64_t body_bytes = 0;

  // request may be null when none was read (a request line that could not
  // be parsed).
  static AccessRecord Of(std::string_view remote_address, std::time_t time,
                         const HttpRequest* request, unsigned status, uint64_t body_bytes);
};

// One line without its newline. A record without a request line writes "-"
// for it; body_bytes 0 is written as "-"; the request time is left out when
// none is given.
std::string CombinedLogLine(const AccessRecord& record,
                            std::optional<std::chrono::nanoseconds> request_time = std::nullopt);
std::string JsonLogLine(const AccessRecord& record, std::chrono::nanoseconds request_time);

// The combined line of a request without request time.
std::string CombinedLogLine(std::string_view remote_address, std::time_t time,
                            const HttpRequest* request, unsigned status, uint64_t body_bytes);

class AccessLog {
 public:
  // An empty file is standard output. Throws std::system_error when the file
  // cannot be opened for appending, or refuses even an empty write (a full
  // device, a file opened for reading only).
  explicit AccessLog(const std::filesystem::path& file, bool json = false);
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  void Record(const AccessRecord& record, std::chrono::nanoseconds request_time);
  void Record(std::string_view remote_address, const HttpRequest* request, unsigned status,
              uint64_t body_bytes, std::chrono::nanoseconds request_time = {});

  // Opens file anew (after logrotate moved it, or another file and form
  // from a re-read configuration); the next line goes there. When it cannot
  // be opened the log stays as it was and std::system_error is thrown.
  void Reopen(const std::filesystem::path& file, bool json);

 private:
  void Append(std::string line);
  void Write(const std::string& lines, int fd, const std::string& name);

  std::mutex mutex_;
  std::condition_variable idle_;  // writing_ has become false
  std::string pending_;  // lines recorded while another thread writes
  bool writing_ = false;
  std::string name_;
  int fd_;
  bool owned_;
  std::atomic<bool> json_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_ACCESS_LOG_H_
