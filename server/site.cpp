/*
 * Sends each request to the page dispatch or to the site files, which share one set of settings.
 */
#include "server/site.h"

namespace zelvo {

// files_ takes its root from pages_, so pages_ must stay declared before files_.
Site::Site(Settings settings)
    : pages_(std::move(settings)), files_(pages_.settings().site_root) {}

HttpResponse Site::Answer(const std::optional<std::string>& page, const HttpRequest& request,
                          const Peer& peer) const {
  if (page) return pages_.Answer(*page, request, peer);
  const std::string_view target = request.target();
  return files_.Serve(request, target.substr(0, target.find('?')));
}

}  // namespace zelvo
