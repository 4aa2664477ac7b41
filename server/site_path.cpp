/*
 * Turns a request path into a file under the site root in two stages. SafeRelativePath judges the
 * text alone; ResolveSiteFile then asks the file system where the result lies, since a symbolic
 * link can lead elsewhere. Both answer a refusal with nullopt and no reason, so a caller cannot
 * tell a forbidden path from a missing file.
 */
#include "server/site_path.h"

#include <system_error>

namespace zelvo {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of one percent-encoded segment; nullopt for a malformed escape or
// a byte no file name of the site may hold.
std::optional<std::string> DecodeSegment(std::string_view segment) {
  std::string out;
  for (size_t i = 0; i < segment.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(segment[i]);
    if (byte == '%') {
      // Both digits must be present: in "a%4" the escape starts at 1, and 1 + 2 >= 3 refuses it.
      if (i + 2 >= segment.size()) return std::nullopt;
      const int high = HexValue(segment[i + 1]);
      const int low = HexValue(segment[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      byte = static_cast<unsigned char>(high * 16 + low);
      i += 2;
    }
    // Tested after decoding, so "%2F" and "%5C" are refused like the plain bytes.
    if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\') return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

// True when path is root or lies below it; both are canonical.
bool Within(const std::filesystem::path& root, const std::filesystem::path& path) {
  // Whole components are compared, not characters, so /site2 does not count as lying below /site.
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> SafeRelativePath(std::string_view request_path) {
  if (request_path.empty() || request_path.front() != '/' || request_path.back() == '/') {
    return std::nullopt;
  }
  std::filesystem::path relative;
  std::string_view rest = request_path.substr(1);
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view raw = rest.substr(0, slash);
    // Empty segments are skipped: "/a//b.gif" gives a/b.gif.
    if (!raw.empty()) {
      auto segment = DecodeSegment(raw);
      // A non-empty raw segment decodes to at least one byte, so front() has something to read.
      // Looking at the decoded text also catches "%2e%2e".
      if (!segment || segment->front() == '.') return std::nullopt;
      relative /= *segment;
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (relative.empty()) return std::nullopt;
  return relative;
}

std::optional<std::filesystem::path> ResolveSiteFile(const std::filesystem::path& canonical_root,
                                                     std::string_view request_path) {
  auto relative = SafeRelativePath(request_path);
  if (!relative || canonical_root.empty()) return std::nullopt;
  std::error_code error;
  // canonical fails for a name that does not exist, so absent files end here too.
  std::filesystem::path file = std::filesystem::canonical(canonical_root / *relative, error);
  if (error || !Within(canonical_root, file)) return std::nullopt;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

}  // namespace zelvo
