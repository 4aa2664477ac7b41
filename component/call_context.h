// The object context of one call, as the host of a page call makes it.
#ifndef ZELVO_COMPONENT_CALL_CONTEXT_H_
#define ZELVO_COMPONENT_CALL_CONTEXT_H_

#include <memory>

#include "platform/data_source.h"
#include "platform/object_context.h"
#include "platform/request.h"
#include "platform/response.h"

namespace zelvo {

// Application, Server (creating data-access objects on backend), Session,
// and the call's Request and Response.
std::shared_ptr<ObjectContext> MakeCallContext(Backend backend, std::shared_ptr<Request> request,
                                               std::shared_ptr<Response> response);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_CALL_CONTEXT_H_
