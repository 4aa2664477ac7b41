/*
 * Maps a file name to a MIME type by a linear search of a fixed table, with a generic binary type
 * as the fallback.
 */
#include "server/content_types.h"

#include <array>
#include <utility>

#include "values/utf8.h"

namespace zelvo {
namespace {

// Keys must be lower case, since the lookup lowers only the file's extension. The array size must
// match the entries: a larger one would leave empty keys at the end, which a name ending in a dot
// would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kTypes = {{
    {"htm", "text/html; charset=gb2312"},
    {"html", "text/html; charset=gb2312"},
    {"css", "text/css; charset=gb2312"},
    {"js", "text/javascript; charset=gb2312"},
    {"txt", "text/plain; charset=gb2312"},
    {"xml", "text/xml; charset=gb2312"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"svg", "image/svg+xml"},
    {"swf", "application/x-shockwave-flash"},
    {"exe", "application/octet-stream"},
    {"ocx", "application/octet-stream"},
    {"dll", "application/octet-stream"},
    {"cab", "application/vnd.ms-cab-compressed"},
    {"zip", "application/zip"},
    {"rar", "application/vnd.rar"},
    {"rpm", "audio/x-pn-realaudio-plugin"},  // RealPlayer plug-in metadata
    {"ram", "audio/x-pn-realaudio"},
    {"rm", "application/vnd.rn-realmedia"},
    {"rmvb", "application/vnd.rn-realmedia-vbr"},
    {"asf", "video/x-ms-asf"},
    {"wmv", "video/x-ms-wmv"},
    {"wma", "audio/x-ms-wma"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"avi", "video/x-msvideo"},
}};

}  // namespace

std::string_view ContentTypeFor(std::string_view file_name) {
  const size_t slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const size_t dot = file_name.rfind('.');
  // The directory is cut off first, so "a.b/readme" has no extension. A leading dot does not start
  // one either: ".png" gets the fallback, while "x.tar.ZIP" is looked up as "zip".
  if (dot != std::string_view::npos && dot > 0) {
    const std::string extension = AsciiLower(file_name.substr(dot + 1));
    for (const auto& [known, type] : kTypes) {
      if (extension == known) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace zelvo
