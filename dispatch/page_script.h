// The thin page script of each page address, as the web server runs it.
#ifndef ZELVO_DISPATCH_PAGE_SCRIPT_H_
#define ZELVO_DISPATCH_PAGE_SCRIPT_H_

#include <memory>

#include "component/class_table.h"
#include "host/settings.h"
#include "platform/data_source.h"
#include "platform/object_context.h"
#include "platform/request.h"
#include "platform/response.h"

namespace zelvo {

// The object context of one call: Application, Server (creating data-access
// objects on backend), Session, and the call's Request and Response.
std::shared_ptr<ObjectContext> MakeCallContext(Backend backend, std::shared_ptr<Request> request,
                                               std::shared_ptr<Response> response);

// On this thread and within context: creates the page object of page_class,
// sets the given page properties through its property surface, calls
// AspClassInit once and releases the object. Returns false when the page
// let a failure escape (what it wrote stands); never throws.
bool RunPageScript(const PageClass& page_class, std::shared_ptr<ObjectContext> context,
                   const PageProperties& properties) noexcept;

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_PAGE_SCRIPT_H_
