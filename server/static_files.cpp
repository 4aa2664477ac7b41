/*
 * Answers a request for a site file from disk. Serve resolves the path, checks the method, reads
 * the file and only then chooses between 200 and 304, so the time it compares and sends belongs to
 * the file it opened. The root is fixed at construction, and Serve changes no member.
 */
#include "server/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "dispatch/response_binding.h"
#include "server/content_types.h"
#include "server/http_date.h"
#include "server/site_path.h"

namespace zelvo {
namespace {

struct FileContent {
  std::string bytes;
  std::time_t modified = 0;
};

// Reads the whole file; nullopt when it cannot be opened or read, or is no
// longer a regular file.
std::optional<FileContent> ReadFile(const std::filesystem::path& path) {
  // The path has already been resolved, so a link as its last component can only have appeared
  // since; O_NOFOLLOW makes the open fail then.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  FileContent content;
  struct stat info {};
  // Asks the descriptor, not the path, so size and time describe the opened file even if its name
  // is replaced.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    content.modified = info.st_mtime;
    content.bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // A read may return fewer bytes than asked, or be interrupted and retried. A return of 0
    // before the full size means the file shrank; the result is then nullopt rather than a padded
    // body.
    while (ok && done < content.bytes.size()) {
      const ssize_t n = ::read(fd, content.bytes.data() + done, content.bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return content;
}

bool NotModifiedSince(const HttpRequest& request, std::time_t modified) {
  const auto field = request.find(http::field::if_modified_since);
  if (field == request.end()) return false;
  // Equal times count as not modified; an unparsable date counts as no condition.
  const auto since = ParseHttpDate(field->value());
  return since && modified <= *since;
}

}  // namespace

StaticFiles::StaticFiles(const std::filesystem::path& root) {
  std::error_code error;
  root_ = std::filesystem::canonical(root, error);
  // ResolveSiteFile refuses every path when the root is empty.
  if (error || !std::filesystem::is_directory(root_, error)) root_.clear();
}

HttpResponse StaticFiles::Serve(const HttpRequest& request, std::string_view request_path) const {
  const auto file = ResolveSiteFile(root_, request_path);
  if (!file) return StatusResponse(http::status::not_found, request);
  // Checked after the lookup, so a POST to a missing file gets 404, not 405.
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    HttpResponse res = StatusResponse(http::status::method_not_allowed, request);
    res.set(http::field::allow, "GET, HEAD");
    return res;
  }
  auto content = ReadFile(*file);
  if (!content) return StatusResponse(http::status::not_found, request);

  const bool not_modified = NotModifiedSince(request, content->modified);
  HttpResponse res =
      StartResponse(not_modified ? http::status::not_modified : http::status::ok, request);
  res.set(http::field::last_modified, FormatHttpDate(content->modified));
  if (not_modified) return res;
  res.set(http::field::content_type, ContentTypeFor(request_path));
  // Set from the bytes before they are moved, so HEAD reports the length that GET would send.
  res.content_length(content->bytes.size());
  if (request.method() != http::verb::head) res.body() = std::move(content->bytes);
  return res;
}

}  // namespace zelvo
