#include "dispatch/page_script.h"

#include "platform/server_object.h"

namespace zelvo {

std::shared_ptr<ObjectContext> MakeCallContext(Backend backend, std::shared_ptr<Request> request,
                                               std::shared_ptr<Response> response) {
  auto context = std::make_shared<ObjectContext>();
  context->SetItem("Application", Variant(std::shared_ptr<Object>(std::make_shared<Application>())));
  context->SetItem("Server", Variant(std::shared_ptr<Object>(std::make_shared<Server>(backend))));
  context->SetItem("Session", Variant(std::shared_ptr<Object>(std::make_shared<Session>())));
  context->SetItem("Request", Variant(std::shared_ptr<Object>(std::move(request))));
  context->SetItem("Response", Variant(std::shared_ptr<Object>(std::move(response))));
  return context;
}

bool RunPageScript(const PageClass& page_class, std::shared_ptr<ObjectContext> context,
                   const PageProperties& properties) noexcept {
  try {
    CallScope call(std::move(context));
    std::unique_ptr<PageObject> page = page_class.create();
    for (const auto& [name, value] : properties) page->Let(name, Variant(value));
    page->AspClassInit();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zelvo
