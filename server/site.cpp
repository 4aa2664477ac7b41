#include "server/site.h"

namespace zelvo {

Site::Site(Settings settings)
    : pages_(std::move(settings)), files_(pages_.settings().site_root) {}

HttpResponse Site::Handle(const HttpRequest& request, const Peer& peer) const {
  if (std::optional<HttpResponse> page = pages_.Handle(request, peer)) return std::move(*page);
  const std::string_view target = request.target();
  return files_.Serve(request, target.substr(0, target.find('?')));
}

std::string Site::MetricsLabel(const HttpRequest& request) const {
  return pages_.PageOf(request).value_or("other");
}

}  // namespace zelvo
