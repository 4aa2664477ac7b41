// The site as zelvo-serve answers it: the page addresses through the page
// dispatch (dispatch/page_dispatch.h), every other address from the files of
// the site root (see static_files.h).
#ifndef ZELVO_SERVER_SITE_H_
#define ZELVO_SERVER_SITE_H_

#include "dispatch/http_types.h"
#include "dispatch/page_dispatch.h"
#include "host/settings.h"
#include "server/static_files.h"

namespace zelvo {

class Site {
 public:
  explicit Site(Settings settings);

  HttpResponse Handle(const HttpRequest& request, const Peer& peer) const;

  // What the metrics count a request under: its page file name, or "other".
  std::string MetricsLabel(const HttpRequest& request) const;

  // Whether the request is for a page (rather than a site file).
  bool IsPage(const HttpRequest& request) const { return pages_.PageOf(request).has_value(); }

  const Settings& settings() const { return pages_.settings(); }

 private:
  PageDispatch pages_;
  StaticFiles files_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_SITE_H_
