/*
 * Makes page objects on request for one page class, behind a reference-counted C interface. The
 * factory keeps only a pointer to its class table entry, and each creation passes that entry to
 * NewPageInstance.
 */
#include "component/class_factory.h"

#include <atomic>

#include "component/guid.h"
#include "component/interface_ref.h"
#include "component/module_use.h"
#include "component/page_instance.h"
#include "component/ref_counted.h"

namespace zelvo {
namespace {

struct ClassFactory {
  // Must stay the first member: RefCounted casts the interface pointer straight to the object.
  zq_class_factory iface;
  std::atomic<uint32_t> refs{1};
  const PageClass* page_class;

  static bool Offers(const ClassFactory&, const zq_guid& iid) {
    return iid == ZQ_IID_UNKNOWN || iid == ZQ_IID_CLASS_FACTORY;
  }
};

using Counted = RefCounted<ClassFactory, zq_class_factory>;

zq_status CreateInstance(zq_class_factory* self, zq_unknown* outer, const zq_guid* iid,
                         void** out) {
  if (!out) return ZQ_E_POINTER;
  *out = nullptr;
  if (outer) return ZQ_E_NO_AGGREGATION;
  InterfaceRef<zq_dispatch> page;
  try {
    page = InterfaceRef<zq_dispatch>(NewPageInstance(*Counted::From(self)->page_class));
  } catch (...) {
    return ZQ_E_OUT_OF_MEMORY;
  }
  // The query adds the caller's reference and the holder then releases the first one, leaving
  // exactly one. If iid is not offered, that release destroys the new page.
  return page->vtbl->query_interface(page.get(), iid, out);
}

zq_status LockServer(zq_class_factory*, int32_t lock) {
  if (lock) {
    LockModule();
  } else {
    UnlockModule();
  }
  return ZQ_OK;
}

const zq_class_factory_vtbl kVtbl = {&Counted::QueryInterface, &Counted::AddRef,
                                     &Counted::Release, &CreateInstance, &LockServer};

}  // namespace

zq_class_factory* NewClassFactory(const PageClass& page_class) {
  auto* factory = new ClassFactory{{&kVtbl}, {1}, &page_class};
  // Counted only once the allocation has succeeded; the last Release counts it back down.
  ObjectCreated();
  return &factory->iface;
}

}  // namespace zelvo
