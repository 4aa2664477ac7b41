// This component library's own registration: what DllRegisterServer and
// DllUnregisterServer do, for a registry folder given directly.
#ifndef ZELVO_COMPONENT_REGISTRATION_H_
#define ZELVO_COMPONENT_REGISTRATION_H_

#include <filesystem>

namespace zelvo {

// This library's file, as registrations name it: absolute, links resolved.
std::filesystem::path ComponentLibraryFile();

// Registers this library's classes into folder (see registry.h). Throws RegistryError.
void RegisterComponent(const std::filesystem::path& folder);

// Removes this library's registration from folder; whether there was one.
// Throws RegistryError.
bool UnregisterComponent(const std::filesystem::path& folder);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_REGISTRATION_H_
