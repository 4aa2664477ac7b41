// The four entry points of the component as an in-process server.
#include <dlfcn.h>

#include <filesystem>

#include "component/class_factory.h"
#include "component/class_table.h"
#include "component/interface_ref.h"
#include "component/module_use.h"
#include "component/registration.h"
#include "component/registry.h"
#include "component/zelvo_qx.h"

namespace zelvo {

// Asks the loader which file contains one of this library's own functions, which gives the library
// and not the program that loaded it.
std::filesystem::path ComponentLibraryFile() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&DllRegisterServer), &info) || !info.dli_fname) {
    throw RegistryError("cannot tell the component library's own file");
  }
  // The loader may report a relative path. Making it absolute and canonical gives registration and
  // removal the same form of the path to work with.
  return std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname));
}

void RegisterComponent(const std::filesystem::path& folder) {
  WriteRegistration(folder, ComponentLibraryFile());
}

bool UnregisterComponent(const std::filesystem::path& folder) {
  return RemoveRegistration(folder, ComponentLibraryFile());
}

}  // namespace zelvo

extern "C" {

zq_status DllRegisterServer(void) {
  try {
    zelvo::RegisterComponent(zelvo::RegistryFolder());
    // Exceptions end here and become a status, since the callers are on the C side.
    return ZQ_OK;
  } catch (...) {
    return ZQ_E_REGISTRY;
  }
}

zq_status DllUnregisterServer(void) {
  try {
    // The returned bool is not passed on: the status is ZQ_OK whether it is true or false, and
    // only an exception gives ZQ_E_REGISTRY.
    zelvo::UnregisterComponent(zelvo::RegistryFolder());
    return ZQ_OK;
  } catch (...) {
    return ZQ_E_REGISTRY;
  }
}

zq_status DllGetClassObject(const zq_guid* clsid, const zq_guid* iid, void** out) {
  // Checked before the identities, so that *out is already null on every later failure.
  if (!out) return ZQ_E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return ZQ_E_POINTER;
  const zelvo::PageClass* page_class = zelvo::FindClassById(*clsid);
  if (!page_class) return ZQ_E_CLASS_NOT_AVAILABLE;
  zelvo::InterfaceRef<zq_class_factory> factory;
  try {
    factory = zelvo::InterfaceRef<zq_class_factory>(zelvo::NewClassFactory(*page_class));
  } catch (...) {
    return ZQ_E_OUT_OF_MEMORY;
  }
  // On success the caller's reference is the only one left once the holder goes; for an interface
  // the factory lacks, the holder's release destroys it.
  return factory->vtbl->query_interface(factory.get(), iid, out);
}

zq_status DllCanUnloadNow(void) { return zelvo::ModuleInUse() ? ZQ_FALSE : ZQ_OK; }

}  // extern "C"
