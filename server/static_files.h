// The site's own files (style sheet, images, scripts, help pages), served
// from the site root beside the pages.
//
// GET and HEAD only. A file is answered with the Content-Type of its
// extension and its Last-Modified time; a conditional GET whose
// If-Modified-Since is not older than the file gets 304 with no body. A path
// that is refused (see site_path.h), absent, or not a regular file gets 404,
// so nothing outside the root, no folder listing and no hidden file is ever
// shown. Files are read whole on the calling thread.
#ifndef ZELVO_SERVER_STATIC_FILES_H_
#define ZELVO_SERVER_STATIC_FILES_H_

#include <filesystem>
#include <string_view>

#include "dispatch/http_types.h"

namespace zelvo {

class StaticFiles {
 public:
  // A root that does not exist serves no file at all.
  explicit StaticFiles(const std::filesystem::path& root);

  // request_path is the path of the target as sent, still percent-encoded.
  HttpResponse Serve(const HttpRequest& request, std::string_view request_path) const;

 private:
  std::filesystem::path root_;  // canonical; empty when it does not exist
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_STATIC_FILES_H_
