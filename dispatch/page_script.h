// The thin page script of each page address, as the web server runs it:
// the page object is created by class through the component surface and
// called by name through its dispatch interface.
#ifndef ZELVO_DISPATCH_PAGE_SCRIPT_H_
#define ZELVO_DISPATCH_PAGE_SCRIPT_H_

#include <memory>

#include "component/call_context.h"
#include "dispatch/page_factory.h"
#include "host/settings.h"
#include "platform/object_context.h"

namespace zelvo {

// On this thread and within context: creates a page object from factory,
// lets each given page property through dispatch, calls AspClassInit by
// name once and releases the object. Returns false when the object could
// not be made or a call failed (what the page wrote stands); never throws.
bool RunPageScript(const PageFactory& factory, std::shared_ptr<ObjectContext> context,
                   const PageProperties& properties) noexcept;

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_PAGE_SCRIPT_H_
