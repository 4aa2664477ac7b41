#include "server/site.h"

#include "host/gbk.h"
#include "host/page_script.h"
#include "server/request_binding.h"
#include "server/response_binding.h"

namespace zelvo {

Site::Site(Settings settings) : settings_(std::move(settings)), files_(settings_.site_root) {
  ApplyComponentSettings(settings_);
}

HttpResponse Site::Handle(const HttpRequest& request, const Peer& peer) const {
  const std::string_view target = request.target();
  const std::string_view raw_path = target.substr(0, target.find('?'));
  std::string path = PercentDecodeGbk(raw_path, false);
  if (path == "/") path = "/default.asp";

  const PageClass* page = path.rfind('/') == 0 ? FindPageClass(std::string_view(path).substr(1))
                                               : nullptr;
  if (!page) return files_.Serve(request, raw_path);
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

}  // namespace zelvo
