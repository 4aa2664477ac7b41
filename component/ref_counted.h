// The reference counting every object of the library shares: query
// interface, add and release reference for an object struct whose first
// member `iface` is its interface (so the interface pointer is the
// object's address), with a member `std::atomic<uint32_t> refs` and
// `static bool Offers(const Object&, const zq_guid& iid)`. The last release
// destroys the object and counts it gone (module_use.h).
#ifndef ZELVO_COMPONENT_REF_COUNTED_H_
#define ZELVO_COMPONENT_REF_COUNTED_H_

#include <cstdint>

#include "component/module_use.h"
#include "component/zelvo_qx.h"

namespace zelvo {

template <class Object, class Interface>
struct RefCounted {
  static Object* From(Interface* self) { return reinterpret_cast<Object*>(self); }

  static uint32_t AddRef(Interface* self) { return ++From(self)->refs; }

  static uint32_t Release(Interface* self) {
    Object* object = From(self);
    const uint32_t left = --object->refs;
    if (left == 0) {
      delete object;
      ObjectDestroyed();
    }
    return left;
  }

  static zq_status QueryInterface(Interface* self, const zq_guid* iid, void** out) {
    if (!out) return ZQ_E_POINTER;
    *out = nullptr;
    if (!iid) return ZQ_E_POINTER;
    if (!Object::Offers(*From(self), *iid)) return ZQ_E_NO_INTERFACE;
    AddRef(self);
    *out = self;
    return ZQ_OK;
  }
};

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_REF_COUNTED_H_
