/*
 * Fills and empties the set of platform object references kept for each thread, so that page code
 * reaches its request's objects without a lookup by name each time.
 */
#include "host/page_context.h"

namespace zelvo {
namespace {

template <class T>
void BindMember(const std::shared_ptr<ObjectContext>& context, const char* name,
                std::shared_ptr<T>& member) noexcept {
  try {
    member = std::dynamic_pointer_cast<T>(context->Item(name).object());
  } catch (...) {
    // A lookup that throws empties the member, and an object of another type does too, since the
    // cast then yields null; no reference from an earlier bind stays behind.
    member.reset();
  }
}

}  // namespace

PageContext& ThreadPageContext() {
  thread_local PageContext context;
  return context;
}

void BindPageContext() noexcept {
  PageContext& pc = ThreadPageContext();
  try {
    pc.object_context = ObjectContextProvider::ForThisThread().GetObjectContext();
  } catch (...) {
    // Nothing can be looked up without an object context, so the whole set is cleared.
    pc = PageContext{};
    return;
  }
  BindMember(pc.object_context, "Application", pc.application);
  BindMember(pc.object_context, "Server", pc.server);
  BindMember(pc.object_context, "Session", pc.session);
  BindMember(pc.object_context, "Request", pc.request);
  BindMember(pc.object_context, "Response", pc.response);
}

void ReleasePageContext() noexcept {
  PageContext& pc = ThreadPageContext();
  pc.application.reset();
  pc.server.reset();
  pc.session.reset();
  pc.request.reset();
  pc.response.reset();
  pc.object_context.reset();
}

}  // namespace zelvo
