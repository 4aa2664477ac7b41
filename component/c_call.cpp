// A page call without a web server, for callers of the C interface: the
// configuration installed as the site's programs install it, and a request
// of query string items answered into a buffered response.
#include <cstdlib>
#include <cstring>
#include <exception>

#include "component/abi_value.h"
#include "component/call_context.h"
#include "component/class_table.h"
#include "component/zelvo_qx.h"
#include "host/settings.h"

// The response is shared with the context built for the same call, which is how ZqxCallEnd can
// read what the page wrote. Members are destroyed in reverse order, so scope ends before this
// reference to the response is dropped.
struct zq_call {
  std::shared_ptr<zelvo::Response> response;
  zelvo::CallScope scope;
};

namespace {

// The backend every later ZqxCallBegin builds its context on; it stays kSqlite until a
// ZqxConfigure succeeds.
zelvo::Backend configured_backend = zelvo::Backend::kSqlite;

}  // namespace

extern "C" {

zq_status ZqxConfigure(const char* config_file, zq_fault* fault) {
  if (!config_file) return ZQ_E_POINTER;
  try {
    const zelvo::Settings settings = zelvo::LoadSettings(config_file, zelvo::SettingsCatalogue());
    zelvo::ApplyComponentSettings(settings);
    // Assigned last, so a file that fails to load or to apply leaves the previous backend in
    // place.
    configured_backend = settings.backend;
    return ZQ_OK;
  } catch (const std::exception& e) {
    zelvo::SetFault(fault, 0, e.what());
    return ZQ_E_FAIL;
  }
}

zq_call* ZqxCallBegin(const char* const* query, size_t pair_count) {
  if (pair_count && !query) return nullptr;
  try {
    zelvo::Request::Pairs items;
    for (size_t i = 0; i < pair_count; ++i) {
      // Names and values alternate in one flat array: two pairs read query[0] to query[3]. A null
      // entry becomes empty text.
      items.emplace_back(query[2 * i] ? query[2 * i] : "", query[2 * i + 1] ? query[2 * i + 1] : "");
    }
    auto request = std::make_shared<zelvo::Request>(std::move(items), zelvo::Request::Pairs{},
                                                    zelvo::Request::Pairs{}, zelvo::Request::Pairs{});
    auto response = std::make_shared<zelvo::Response>(zelvo::BodyForm::kGbk);
    auto context = zelvo::MakeCallContext(configured_backend, std::move(request), response);
    // The response is copied into the context and the handle, not moved, because both need it.
    return new zq_call{response, zelvo::CallScope(std::move(context))};
  } catch (...) {
    return nullptr;
  }
}

zq_status ZqxCallEnd(zq_call* call, char** body, size_t* size) {
  if (!call) return ZQ_E_POINTER;
  // Must come before the delete, which drops the handle's response. The handle is gone on every
  // path from here on, even when the allocation below fails, so it must not be ended twice.
  const std::string bytes = call->response->TakeGbk();
  delete call;
  // Without both outputs the call still ends, and its body is discarded.
  if (!body || !size) return ZQ_OK;
  *body = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!*body) return ZQ_E_OUT_OF_MEMORY;
  std::memcpy(*body, bytes.data(), bytes.size());
  (*body)[bytes.size()] = '\0';
  *size = bytes.size();
  return ZQ_OK;
}

}  // extern "C"
