// The access log: one line per answered request in the combined log format
//   host - - [day/month/year:hour:minute:second zone] "request line" status bytes "referer" "user agent"
// written to standard output or appended to a file. Quotes, backslashes and
// bytes outside printable ASCII in the quoted fields are escaped ("\x0a"), so
// a request cannot forge a line. Cookies and other headers are never logged.
// Safe to use from any thread; each line is written whole with one write.
// A line that cannot be written is lost, and the first failure of each kind
// is reported on standard error with its reason.
#ifndef ZELVO_SERVER_ACCESS_LOG_H_
#define ZELVO_SERVER_ACCESS_LOG_H_

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "dispatch/http_types.h"

namespace zelvo {

// One line without its newline. request may be null when none was read (a
// request line that could not be parsed): the request line is then "-".
// body_bytes 0 is written as "-".
std::string CombinedLogLine(std::string_view remote_address, std::time_t time,
                            const HttpRequest* request, unsigned status, uint64_t body_bytes);

class AccessLog {
 public:
  // An empty file is standard output. Throws std::system_error when the file
  // cannot be opened for appending, or refuses even an empty write (a full
  // device, a file opened for reading only).
  explicit AccessLog(const std::filesystem::path& file);
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  void Record(std::string_view remote_address, const HttpRequest* request, unsigned status,
              uint64_t body_bytes);

 private:
  std::mutex mutex_;
  std::string name_;
  int fd_;
  bool owned_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_ACCESS_LOG_H_
