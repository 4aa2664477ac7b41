// The site: answers one HTTP request, the same way for the server and for
// the renderer, so both give the same bytes.
//
// The eight page addresses (matched without regard to case; "/" is
// default.asp) run their page script on the calling thread with the page
// properties the configuration gives that page. Every other address is a
// file of the site root (see static_files.h).
#ifndef ZELVO_SERVER_SITE_H_
#define ZELVO_SERVER_SITE_H_

#include "host/settings.h"
#include "server/http_types.h"
#include "server/static_files.h"

namespace zelvo {

class Site {
 public:
  // Installs the component side of settings (see ApplyComponentSettings).
  explicit Site(Settings settings);

  HttpResponse Handle(const HttpRequest& request, const Peer& peer) const;

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
  StaticFiles files_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_SITE_H_
