// A request for one of the site's page addresses, answered without a network:
// the address picks the class name ([routes]), the page script runs on the
// calling thread with the page properties the configuration gives that page,
// and the ended Response becomes the HTTP answer.
//
// Page addresses are matched without regard to case; "/" is default.asp.
// Every other address is not a page, and Handle leaves it to the caller
// (zelvo-serve answers it from the site's files).
#ifndef ZELVO_DISPATCH_PAGE_DISPATCH_H_
#define ZELVO_DISPATCH_PAGE_DISPATCH_H_

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/http_types.h"
#include "dispatch/page_factory.h"
#include "host/settings.h"

namespace zelvo {

class PageDispatch {
 public:
  // Installs the component side of settings (see ApplyComponentSettings)
  // and loads the class of every route from the component registry
  // (RegistryFolder of [component] registry). Throws ComponentError for a
  // class that is not registered or cannot be loaded.
  explicit PageDispatch(Settings settings);

  // The page's answer (405 for a method other than GET, HEAD and POST, 500
  // for a page that let a failure escape), or nothing when the request's
  // address is not a page.
  std::optional<HttpResponse> Handle(const HttpRequest& request, const Peer& peer) const;

  // The page file name ("default.asp") a request's address is routed to, or
  // nothing when it is not a page.
  std::optional<std::string> PageOf(const HttpRequest& request) const;

  // Handle for a request whose page PageOf has already named.
  HttpResponse Answer(const std::string& page, const HttpRequest& request, const Peer& peer) const;

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
  std::map<std::string, std::shared_ptr<const PageFactory>> pages_;  // by lower-case address
};

// The configuration file, with the routes and page sections checked against
// the page classes of the component.
Settings LoadSiteSettings(const std::filesystem::path& file);

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_PAGE_DISPATCH_H_
