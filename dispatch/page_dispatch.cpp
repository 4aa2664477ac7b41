/*
 * Routes a page address to its class and runs the page script for it. The constructor loads a
 * factory for each route, so a missing class shows at construction, not at the first request.
 * Handle joins PageOf, which names the page, and Answer, which runs it.
 */
#include "dispatch/page_dispatch.h"

#include "component/class_table.h"
#include "component/registry.h"
#include "dispatch/page_script.h"
#include "dispatch/request_binding.h"
#include "dispatch/response_binding.h"
#include "values/gbk.h"
#include "values/utf8.h"

namespace zelvo {

PageDispatch::PageDispatch(Settings settings) : settings_(std::move(settings)) {
  const std::filesystem::path registry = RegistryFolder(settings_.registry);
  std::map<std::string, std::shared_ptr<const PageFactory>> by_class;
  for (const auto& [page, class_name] : settings_.routes) {
    // Keyed by lower-case class name, so routes to one class share a single factory and load it
    // once.
    auto& factory = by_class[AsciiLower(class_name)];
    if (!factory) factory = PageFactory::Load(registry, class_name);
    pages_.emplace(page, factory);
  }
  // Last, once every page can be made: a dispatch that cannot be built
  // leaves the settings the running pages read as they were.
  ApplyComponentSettings(settings_);
}

std::optional<std::string> PageDispatch::PageOf(const HttpRequest& request) const {
  const std::string_view target = request.target();
  std::string path = PercentDecodeGbk(target.substr(0, target.find('?')), false);
  if (path == "/") path = "/default.asp";
  // Only a single slash, at the start, makes a page address: /Default.asp?id=5 gives default.asp,
  // while /a/default.asp is refused.
  if (path.rfind('/') != 0) return std::nullopt;
  std::string page = AsciiLower(std::string_view(path).substr(1));
  if (!pages_.contains(page)) return std::nullopt;
  return page;
}

std::optional<HttpResponse> PageDispatch::Handle(const HttpRequest& request,
                                                 const Peer& peer) const {
  const std::optional<std::string> page = PageOf(request);
  if (!page) return std::nullopt;
  return Answer(*page, request, peer);
}

HttpResponse PageDispatch::Answer(const std::string& page, const HttpRequest& request,
                                  const Peer& peer) const {
  // page must be a name PageOf returned, since route is dereferenced below without a test.
  const auto route = pages_.find(page);
  if (request.method() != http::verb::get && request.method() != http::verb::head &&
      request.method() != http::verb::post) {
    HttpResponse res = StatusResponse(http::status::method_not_allowed, request);
    res.set(http::field::allow, "GET, HEAD, POST");
    return res;
  }

  // Shared with the call context, so the response is still here to convert after the context has
  // been moved into the script.
  auto response = std::make_shared<Response>(BodyForm::kGbk);
  auto context = MakeCallContext(settings_.backend, BindRequest(request, peer), response);
  // When the script reports failure, whatever it had already written is dropped for a plain 500.
  if (!RunPageScript(*route->second, std::move(context), settings_.PropertiesFor(page))) {
    return StatusResponse(http::status::internal_server_error, request);
  }
  return BindResponse(*response, request);
}

Settings LoadSiteSettings(const std::filesystem::path& file) {
  return LoadSettings(file, SettingsCatalogue());
}

}  // namespace zelvo
