#include "server/access_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/stderr_report.h"

namespace zelvo {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A quoted field of the line; empty text is "-".
void AppendQuoted(std::string& line, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  line += '"';
  if (text.empty()) line += '-';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 0xF];
    } else {
      line += static_cast<char>(c);
    }
  }
  line += '"';
}

// "[10/Oct/2000:13:55:36 +0800]" in local time.
std::string LocalTimestamp(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  const long offset_minutes = tm.tm_gmtoff / 60;
  const long zone = std::labs(offset_minutes) / 60 * 100 + std::labs(offset_minutes) % 60;
  char text[64];
  std::snprintf(text, sizeof text, "[%02d/%s/%04d:%02d:%02d:%02d %c%04ld]", tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                offset_minutes < 0 ? '-' : '+', zone);
  return text;
}

std::string_view Field(const HttpRequest& request, http::field name) {
  const auto it = request.find(name);
  return it == request.end() ? std::string_view() : std::string_view(it->value());
}

}  // namespace

std::string CombinedLogLine(std::string_view remote_address, std::time_t time,
                            const HttpRequest* request, unsigned status, uint64_t body_bytes) {
  std::string line(remote_address);
  line += " - - ";
  line += LocalTimestamp(time);
  line += ' ';
  if (request) {
    std::string request_line(request->method_string());
    request_line += ' ';
    request_line += request->target();
    request_line += request->version() == 10 ? " HTTP/1.0" : " HTTP/1.1";
    AppendQuoted(line, request_line);
  } else {
    AppendQuoted(line, "");
  }
  line += ' ' + std::to_string(status) + ' ';
  line += body_bytes == 0 ? "-" : std::to_string(body_bytes);
  line += ' ';
  AppendQuoted(line, request ? Field(*request, http::field::referer) : "");
  line += ' ';
  AppendQuoted(line, request ? Field(*request, http::field::user_agent) : "");
  return line;
}

AccessLog::AccessLog(const std::filesystem::path& file)
    : name_(file.empty() ? "standard output" : file.string()),
      fd_(file.empty() ? STDOUT_FILENO
                       : ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)),
      owned_(!file.empty()) {
  if (fd_ < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot open the access log " + name_);
  }
  if (owned_ && ::write(fd_, "", 0) < 0) {
    const int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(),
                            "cannot write the access log " + name_);
  }
}

AccessLog::~AccessLog() {
  if (owned_) ::close(fd_);
}

void AccessLog::Record(std::string_view remote_address, const HttpRequest* request,
                       unsigned status, uint64_t body_bytes) {
  std::string line =
      CombinedLogLine(remote_address, std::time(nullptr), request, status, body_bytes);
  line += '\n';
  std::lock_guard lock(mutex_);
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ReportOnce("access log " + std::to_string(error),
                 "cannot write the access log " + name_ + ": " + std::strerror(error) +
                     " (later failures of this kind are not reported)");
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace zelvo
