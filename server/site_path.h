// Maps the path of a request target onto a file under the site root.
//
// The path is split at "/" first and each segment percent-decoded on its
// own, so an encoded slash or backslash can never make a new segment. A path
// is refused when it is not absolute, holds a backslash, a NUL or a control
// byte, a malformed escape, a segment that is "." or ".." or begins with a
// dot (hidden files and folders), or ends in "/" (folders are never listed).
// A path that passes names a file only if, with every symbolic link
// resolved, it still lies inside the root and is a regular file.
#ifndef ZELVO_SERVER_SITE_PATH_H_
#define ZELVO_SERVER_SITE_PATH_H_

#include <filesystem>
#include <optional>
#include <string_view>

namespace zelvo {

// The relative file path the request path spells ("indeximg/top1.gif"), or
// nullopt when it is refused by the rules above. Touches no file.
std::optional<std::filesystem::path> SafeRelativePath(std::string_view request_path);

// The canonical path of the regular file under canonical_root that
// request_path names, or nullopt when it is refused, absent, not a regular
// file, or resolves outside the root.
std::optional<std::filesystem::path> ResolveSiteFile(const std::filesystem::path& canonical_root,
                                                     std::string_view request_path);

}  // namespace zelvo

#endif  // ZELVO_SERVER_SITE_PATH_H_
