/*
 * Turns each answered request into one line of text, combined format or JSON, and appends it to a
 * file or standard output. The Record calls gather the request's fields into an AccessRecord,
 * format it and hand the line to Append. Under the mutex, one thread at a time becomes the writer;
 * the others leave their lines in pending_ and go on without waiting for the disk. Reopen changes
 * the target only once there is no writer.
 */
#include "server/access_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/stderr_report.h"

namespace zelvo {
namespace {

// Fixed English names, since those of strftime would follow the locale.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A quoted field of the line; empty text is "-".
void AppendQuoted(std::string& line, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  line += '"';
  if (text.empty()) line += '-';
  // Unsigned, so that a byte above 0x7F gives an index from 0 to 15 into kHex and not a negative
  // one.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // A newline becomes \x0a, so text from a client cannot start a log line of its own; the byte
      // 0xE5 becomes \xe5.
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
std::string FormatLocalTimestamp(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  const long offset_minutes = tm.tm_gmtoff / 60;
  // Hours and minutes as one decimal number: 330 minutes give 5 * 100 + 30 = 530, printed as 0530.
  // The sign is printed apart, hence the absolute values.
  const long zone = std::labs(offset_minutes) / 60 * 100 + std::labs(offset_minutes) % 60;
  char text[64];
  std::snprintf(text, sizeof text, "[%02d/%s/%04d:%02d:%02d:%02d %c%04ld]", tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                offset_minutes < 0 ? '-' : '+', zone);
  return text;
}

// FormatLocalTimestamp, once a second per thread.
const std::string& LocalTimestamp(std::time_t time) {
  // Per thread, so no lock is needed; the reference returned holds until the same thread asks for
  // another second.
  thread_local std::time_t formatted = -1;
  thread_local std::string text;
  if (time != formatted) {
    text = FormatLocalTimestamp(time);
    formatted = time;
  }
  return text;
}

// "2000-10-10T13:55:36+08:00" in local time.
std::string IsoTimestamp(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  const long offset_minutes = tm.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                offset_minutes < 0 ? '-' : '+', std::labs(offset_minutes) / 60,
                std::labs(offset_minutes) % 60);
  return text;
}

// Seconds with millisecond resolution, as nginx writes them: "0.003".
std::string Seconds(std::chrono::nanoseconds time) {
  // The cast cuts off and does not round: 3.9 ms is written as 0.003.
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
  return text;
}

// An empty path means standard output, which the log does not own and so never closes.
int OpenForAppending(const std::filesystem::path& file, const std::string& name) {
  if (file.empty()) return STDOUT_FILENO;
  // O_APPEND puts each write at the file's current end, even when another process writes to it
  // too.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot open the access log " + name);
  }
  if (::write(fd, "", 0) < 0) {
    // Kept because close may change errno.
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "cannot write the access log " + name);
  }
  return fd;
}

std::string NameOf(const std::filesystem::path& file) {
  return file.empty() ? "standard output" : file.string();
}

// The view points into the request and is empty when the field is absent.
std::string_view Field(const HttpRequest& request, http::field name) {
  const auto it = request.find(name);
  return it == request.end() ? std::string_view() : std::string_view(it->value());
}

}  // namespace

AccessRecord AccessRecord::Of(std::string_view remote_address, std::time_t time,
                              const HttpRequest* request, unsigned status,
                              uint64_t body_bytes) {
  AccessRecord record;
  record.remote_address = remote_address;
  record.time = time;
  record.status = status;
  record.body_bytes = body_bytes;
  // Without a request the line stays unset, which the combined format writes as "-" and JSON as
  // null.
  if (request) {
    std::string line(request->method_string());
    line += ' ';
    line += request->target();
    line += request->version() == 10 ? " HTTP/1.0" : " HTTP/1.1";
    record.request_line = std::move(line);
    record.referer = Field(*request, http::field::referer);
    record.user_agent = Field(*request, http::field::user_agent);
  }
  return record;
}

std::string CombinedLogLine(const AccessRecord& record,
                            std::optional<std::chrono::nanoseconds> request_time) {
  std::string line(record.remote_address);
  line += " - - ";
  line += LocalTimestamp(record.time);
  line += ' ';
  AppendQuoted(line, record.request_line.value_or(""));
  line += ' ' + std::to_string(record.status) + ' ';
  line += record.body_bytes == 0 ? "-" : std::to_string(record.body_bytes);
  line += ' ';
  AppendQuoted(line, record.referer);
  line += ' ';
  AppendQuoted(line, record.user_agent);
  // Left out when no time is given, which leaves the plain combined format.
  if (request_time) line += ' ' + Seconds(*request_time);
  return line;
}

std::string JsonLogLine(const AccessRecord& record, std::chrono::nanoseconds request_time) {
  // ordered_json keeps the keys in the order written here. The time goes through its text form, so
  // it is a number cut to milliseconds.
  nlohmann::ordered_json line = {
      {"time", IsoTimestamp(record.time)},
      {"remote_addr", record.remote_address},
      {"request", record.request_line ? nlohmann::ordered_json(*record.request_line) : nullptr},
      {"status", record.status},
      {"body_bytes_sent", record.body_bytes},
      {"http_referer", record.referer},
      {"http_user_agent", record.user_agent},
      {"request_time", std::stod(Seconds(request_time))},
  };
  // ASCII only; a byte that is not UTF-8 becomes U+FFFD.
  return line.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

std::string CombinedLogLine(std::string_view remote_address, std::time_t time,
                            const HttpRequest* request, unsigned status, uint64_t body_bytes) {
  return CombinedLogLine(AccessRecord::Of(remote_address, time, request, status, body_bytes));
}

// fd_ is opened with name_, so the class must declare name_ before fd_.
AccessLog::AccessLog(const std::filesystem::path& file, bool json)
    : name_(NameOf(file)), fd_(OpenForAppending(file, name_)), owned_(!file.empty()), json_(json) {}

void AccessLog::Reopen(const std::filesystem::path& file, bool json) {
  const std::string name = NameOf(file);
  // Opened before the lock is taken: when it throws, the log goes on with its old file, and
  // recording threads do not wait for the open.
  const int fd = OpenForAppending(file, name);
  std::unique_lock lock(mutex_);
  // Lines recorded before go to the file they were recorded for.
  idle_.wait(lock, [this] { return !writing_; });
  // The writer uses the descriptor without the lock, so it may be closed only after the wait
  // above.
  if (owned_) ::close(fd_);
  name_ = name;
  fd_ = fd;
  owned_ = !file.empty();
  json_ = json;
}

AccessLog::~AccessLog() {
  // No thread may still be recording at this point.
  if (owned_) ::close(fd_);
}

void AccessLog::Record(std::string_view remote_address, const HttpRequest* request,
                       unsigned status, uint64_t body_bytes,
                       std::chrono::nanoseconds request_time) {
  Record(AccessRecord::Of(remote_address, std::time(nullptr), request, status, body_bytes),
         request_time);
}

void AccessLog::Record(const AccessRecord& record, std::chrono::nanoseconds request_time) {
  std::string line =
      json_ ? JsonLogLine(record, request_time) : CombinedLogLine(record, request_time);
  line += '\n';
  Append(std::move(line));
}

// While thread A writes its line, B and C add theirs to pending_ and return; A then writes both
// together in its next round.
void AccessLog::Append(std::string line) {
  std::unique_lock lock(mutex_);
  if (writing_) {
    pending_ += line;
    return;
  }
  writing_ = true;
  for (std::string lines = std::move(line); !lines.empty(); lines.swap(pending_)) {
    // Copied under the lock for use outside it. Reopen waits for writing_ to be false, so the
    // descriptor stays open during the write.
    const int fd = fd_;
    const std::string name = name_;
    lock.unlock();
    Write(lines, fd, name);
    // Emptied so that the swap leaves pending_ empty; otherwise the lines just written would be
    // written again.
    lines.clear();
    lock.lock();
  }
  // The lock is held since pending_ was found empty, so no line can slip in and be left without a
  // writer.
  writing_ = false;
  lock.unlock();
  idle_.notify_all();
}

void AccessLog::Write(const std::string& lines, int fd, const std::string& name) {
  const char* p = lines.data();
  size_t left = lines.size();
  // write may take only part of the lines, so the rest is offered again from where it stopped.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    // A signal came before anything was written; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      // The error number is part of the key, so a full disk and an I/O error are reported
      // separately. The lines not yet written are dropped, and the request is not affected.
      ReportOnce("access log " + std::to_string(error),
                 "cannot write the access log " + name + ": " + std::strerror(error) +
                     " (later failures of this kind are not reported)");
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace zelvo
