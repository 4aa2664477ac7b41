#include "dispatch/page_dispatch.h"

#include "component/class_table.h"
#include "dispatch/page_script.h"
#include "dispatch/request_binding.h"
#include "dispatch/response_binding.h"
#include "values/gbk.h"

namespace zelvo {

PageDispatch::PageDispatch(Settings settings) : settings_(std::move(settings)) {
  ApplyComponentSettings(settings_);
}

std::optional<HttpResponse> PageDispatch::Handle(const HttpRequest& request,
                                                 const Peer& peer) const {
  const std::string_view target = request.target();
  std::string path = PercentDecodeGbk(target.substr(0, target.find('?')), false);
  if (path == "/") path = "/default.asp";

  const PageClass* page = path.rfind('/') == 0 ? FindPageClass(std::string_view(path).substr(1))
                                               : nullptr;
  if (!page) return std::nullopt;
  if (request.method() != http::verb::get && request.method() != http::verb::head &&
      request.method() != http::verb::post) {
    HttpResponse res = StatusResponse(http::status::method_not_allowed, request);
    res.set(http::field::allow, "GET, HEAD, POST");
    return res;
  }

  auto response = std::make_shared<Response>();
  auto context = MakeCallContext(settings_.backend, BindRequest(request, peer), response);
  if (!RunPageScript(*page, std::move(context), settings_.PropertiesFor(page->page))) {
    return StatusResponse(http::status::internal_server_error, request);
  }
  return BindResponse(*response, request);
}

Settings LoadSiteSettings(const std::filesystem::path& file) {
  return LoadSettings(file, [](std::string_view page) -> std::optional<PageVariableNames> {
    const PageClass* page_class = FindPageClass(page);
    if (!page_class) return std::nullopt;
    return page_class->variable_names;
  });
}

}  // namespace zelvo
