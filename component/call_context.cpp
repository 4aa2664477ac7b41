/*
 * Builds the object context of one call by storing five objects under fixed names; Application,
 * Server and Session are new for each call, while Request and Response come from the caller.
 */
#include "component/call_context.h"

#include "platform/server_object.h"

namespace zelvo {

std::shared_ptr<ObjectContext> MakeCallContext(Backend backend, std::shared_ptr<Request> request,
                                               std::shared_ptr<Response> response) {
  auto context = std::make_shared<ObjectContext>();
  context->SetItem("Application", Variant(std::shared_ptr<Object>(std::make_shared<Application>())));
  context->SetItem("Server", Variant(std::shared_ptr<Object>(std::make_shared<Server>(backend))));
  context->SetItem("Session", Variant(std::shared_ptr<Object>(std::make_shared<Session>())));
  context->SetItem("Request", Variant(std::shared_ptr<Object>(std::move(request))));
  // Moving gives up this function's reference, so a caller that wants to read the response
  // afterwards must keep its own copy of the pointer.
  context->SetItem("Response", Variant(std::shared_ptr<Object>(std::move(response))));
  return context;
}

}  // namespace zelvo
