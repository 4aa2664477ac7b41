// The site as zelvo-serve answers it: the page addresses through the page
// dispatch (dispatch/page_dispatch.h), every other address from the files of
// the site root (see static_files.h).
#ifndef ZELVO_SERVER_SITE_H_
#define ZELVO_SERVER_SITE_H_

#include <optional>
#include <string>

#include "dispatch/http_types.h"
#include "dispatch/page_dispatch.h"
#include "host/settings.h"
#include "server/static_files.h"

namespace zelvo {

class Site {
 public:
  explicit Site(Settings settings);

  HttpResponse Handle(const HttpRequest& request, const Peer& peer) const {
    return Answer(PageOf(request), request, peer);
  }

  // The page file name a request is for, or nothing for a site file.
  std::optional<std::string> PageOf(const HttpRequest& request) const {
    return pages_.PageOf(request);
  }

  // Handle for a request whose page (or none) PageOf has already named.
  HttpResponse Answer(const std::optional<std::string>& page, const HttpRequest& request,
                      const Peer& peer) const;

  const Settings& settings() const { return pages_.settings(); }

 private:
  PageDispatch pages_;
  StaticFiles files_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_SITE_H_
