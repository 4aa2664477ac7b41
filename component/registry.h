// The registry of installed components: a folder holding one TOML file per
// registered library (`<type library name>.toml`), written by the library's
// DllRegisterServer and removed by its DllUnregisterServer.
//
// A registration names the library file, its type library (name, identity,
// version), the default interface of each class (identity, its dispatch
// base, its flags, its properties from 0x40030000 and methods from
// 0x60030002 in order), and per class its class name (`zelvo_qx.Class1`),
// class identity, library path and threading model "Apartment". Files are replaced whole (written beside, then
// renamed), so a reader never sees half of one.
#ifndef ZELVO_COMPONENT_REGISTRY_H_
#define ZELVO_COMPONENT_REGISTRY_H_

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "component/guid.h"

namespace zelvo {

class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's state folder for the registry: $XDG_STATE_HOME/zelvo_qx/registry,
// else ~/.local/state/zelvo_qx/registry.
std::filesystem::path DefaultRegistryFolder();

// The registry folder in use: the environment variable ZELVO_REGISTRY when
// set and not empty, else configured when not empty, else the default.
std::filesystem::path RegistryFolder(const std::filesystem::path& configured = {});

// Writes the registration of this component's type library and classes,
// served by library, into folder (created when missing). Writing it again
// gives the same file. Throws RegistryError.
void WriteRegistration(const std::filesystem::path& folder, const std::filesystem::path& library);

// Removes the registration that names library; another library's
// registration of the same classes is left. Whether a file was removed.
// Throws RegistryError when the file cannot be read or removed.
bool RemoveRegistration(const std::filesystem::path& folder, const std::filesystem::path& library);

struct RegisteredClass {
  std::string class_name;  // "zelvo_qx.Class2"
  Guid class_id;
  std::filesystem::path library;
  std::string threading;   // "Apartment"
  std::filesystem::path registration;  // the file that registers it
};

// Every class registered in folder, file by file in name order, each in
// the order its file gives. A missing folder holds none; a folder or file
// that cannot be read is a RegistryError naming it.
std::vector<RegisteredClass> RegisteredClasses(const std::filesystem::path& folder);

// The registration of a class name, compared without regard to case.
std::optional<RegisteredClass> FindRegisteredClass(const std::filesystem::path& folder,
                                                   std::string_view class_name);

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_REGISTRY_H_
