// The context object of the current call, from which a page object takes
// the request's platform objects by name, and the per-thread provider that
// hands it out.
#ifndef ZELVO_PLATFORM_OBJECT_CONTEXT_H_
#define ZELVO_PLATFORM_OBJECT_CONTEXT_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "values/variant.h"

namespace zelvo {

class ObjectContext : public Object {
 public:
  // Stores the object a name gives ("Application", "Server", "Session",
  // "Request", "Response").
  void SetItem(std::string_view name, Variant object);
  // The object of that name, compared without regard to case; fails (5) for
  // a name the context does not hold.
  Variant Item(std::string_view name) const;

 private:
  std::map<std::string, Variant> items_;  // keyed by lower-case name
};

// The provider of the object context, one per thread. The host of a call
// installs the call's context for its duration with CallScope.
class ObjectContextProvider {
 public:
  // The thread's provider, created on first use and kept for the thread's life.
  static ObjectContextProvider& ForThisThread();

  // The context of the call in progress on this thread; fails (-2147467259)
  // outside a call.
  std::shared_ptr<ObjectContext> GetObjectContext() const;

 private:
  friend class CallScope;
  std::shared_ptr<ObjectContext> current_;
};

// Makes context the current call's context on this thread while it lives.
class CallScope {
 public:
  explicit CallScope(std::shared_ptr<ObjectContext> context);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  std::shared_ptr<ObjectContext> previous_;
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_OBJECT_CONTEXT_H_
