/*
 * Turns a page class name into a class factory, and that factory into page objects. Load finds the
 * class in the registry folder, gets the library's class-object export through a cache shared by
 * the whole process, and asks that export for the factory of the registered class id. An
 * unregistered class, an unusable library or a refused factory leaves Load as a ComponentError,
 * while Create answers a refusal with an empty reference.
 */
#include "dispatch/page_factory.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "component/guid.h"
#include "component/registry.h"

namespace zelvo {
namespace {

using GetClassObject = zq_status (*)(const zq_guid*, const zq_guid*, void**);

// The cast makes a negative status print as its 32-bit pattern, so -1 gives 0xFFFFFFFF; ten
// characters and the terminator fit in text.
std::string Hex(zq_status status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(status));
  return text;
}

// The class-object export of a registered library, loaded once per
// process and never unloaded: the factories and objects it hands out live
// as long as the program.
GetClassObject LoadLibraryExport(const std::filesystem::path& library) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, GetClassObject> loaded;
  // Held across dlopen and the insertion, so two threads asking for the same path cannot both miss
  // the cache.
  std::lock_guard lock(mutex);
  // Paths compare as written, so two spellings of one file get separate entries. A failure below
  // stores nothing, and the next call tries again.
  if (auto it = loaded.find(library); it != loaded.end()) return it->second;

  // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a page.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw ComponentError("cannot load the component library: " + std::string(dlerror()));
  auto export_ = reinterpret_cast<GetClassObject>(dlsym(handle, "DllGetClassObject"));
  if (!export_) {
    throw ComponentError(library.string() + " is not a component library: it has no DllGetClassObject");
  }
  // The pages reach the request through this process's platform objects,
  // so the library must be the very component this program runs with;
  // another copy would answer every page with nothing.
  if (export_ != &DllGetClassObject) {
    // Zeroed first, so dli_fname is null and the message shows "?" if dladdr finds nothing.
    Dl_info own{};
    dladdr(reinterpret_cast<const void*>(&DllGetClassObject), &own);
    throw ComponentError(library.string() +
                         " is another file than the component library this program runs with (" +
                         std::string(own.dli_fname ? own.dli_fname : "?") +
                         "); register that one with zelvo-regsvr");
  }
  loaded.emplace(library, export_);
  return export_;
}

}  // namespace

std::shared_ptr<const PageFactory> PageFactory::Load(const std::filesystem::path& registry_folder,
                                                     std::string_view class_name) {
  std::optional<RegisteredClass> registered;
  try {
    registered = FindRegisteredClass(registry_folder, class_name);
  } catch (const RegistryError& e) {
    throw ComponentError(e.what());
  }
  if (!registered) {
    throw ComponentError("the class " + std::string(class_name) +
                         " is not registered in the registry folder " + registry_folder.string() +
                         " (register the component with zelvo-regsvr LIBRARY, into that folder"
                         " through ZELVO_REGISTRY or [component] registry)");
  }
  const GetClassObject get_class_object = LoadLibraryExport(registered->library);
  InterfaceRef<zq_class_factory> factory;
  const zq_status status =
      get_class_object(&registered->class_id, &ZQ_IID_CLASS_FACTORY, factory.out());
  // An OK status with an empty reference is refused too, because Create dereferences factory_
  // without a test.
  if (status != ZQ_OK || !factory) {
    throw ComponentError(registered->library.string() + " gives no class factory for " +
                         registered->class_name + " " + GuidText(registered->class_id) + " (" +
                         Hex(status) + ")");
  }
  // make_shared cannot reach the private constructor, hence the plain new.
  return std::shared_ptr<const PageFactory>(
      new PageFactory(registered->class_name, std::move(factory)));
}

InterfaceRef<zq_dispatch> PageFactory::Create() const {
  InterfaceRef<zq_dispatch> page;
  if (factory_->vtbl->create_instance(factory_.get(), nullptr, &ZQ_IID_DISPATCH, page.out()) !=
      ZQ_OK) {
    return {};
  }
  return page;
}

}  // namespace zelvo
