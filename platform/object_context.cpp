/*
 * Holds a call's objects by name and a current context per thread, which nested scopes replace and
 * put back like a stack.
 */
#include "platform/object_context.h"

#include "values/utf8.h"

namespace zelvo {

// A later object replaces an earlier one whose name differs only in case: "Session" and "SESSION"
// both become "session".
void ObjectContext::SetItem(std::string_view name, Variant object) {
  items_[AsciiLower(name)] = std::move(object);
}

Variant ObjectContext::Item(std::string_view name) const {
  auto it = items_.find(AsciiLower(name));
  if (it == items_.end()) throw Failure(5, "Invalid procedure call or argument");
  return it->second;
}

ObjectContextProvider& ObjectContextProvider::ForThisThread() {
  thread_local ObjectContextProvider provider;
  return provider;
}

// The caller shares ownership, so the context outlives its CallScope while the result is held.
std::shared_ptr<ObjectContext> ObjectContextProvider::GetObjectContext() const {
  if (!current_) throw Failure(-2147467259, "No object context for this call");
  return current_;
}

// A null context makes GetObjectContext fail until this scope ends, even within an outer call.
CallScope::CallScope(std::shared_ptr<ObjectContext> context) {
  auto& provider = ObjectContextProvider::ForThisThread();
  previous_ = std::move(provider.current_);
  provider.current_ = std::move(context);
}

// Must run on the constructing thread, inner scopes first; otherwise the wrong context is put
// back.
CallScope::~CallScope() { ObjectContextProvider::ForThisThread().current_ = std::move(previous_); }

}  // namespace zelvo
