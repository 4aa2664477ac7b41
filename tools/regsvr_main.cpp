// zelvo-regsvr: registers a component library into the component registry
// (or removes its registration), lists what is registered, and prints a
// library's version information without loading it.
#include <dlfcn.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "component/registry.h"
#include "component/version_info.h"
#include "component/zelvo_qx.h"
#include "dispatch/page_dispatch.h"
#include "host/settings.h"
#include "tools/elf_note.h"

namespace {

// The cast to unsigned shows a negative status as its bit pattern: -1 gives 0xFFFFFFFF.
std::string Hex(zq_status status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(status));
  return text;
}

// Loads library and calls its export `name`; the exit status.
int CallExport(const std::string& library, const char* name, bool silent,
               const std::filesystem::path& folder) {
  // A bare file name would make dlopen search the library path instead.
  const std::filesystem::path file = std::filesystem::absolute(library);
  // RTLD_NOW resolves the library's functions at once, so a missing one is reported here and not
  // in the middle of the call.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "zelvo-regsvr: cannot load " << library << ": " << dlerror() << "\n";
    return 1;
  }
  auto call = reinterpret_cast<zq_status (*)()>(dlsym(handle, name));
  if (!call) {
    std::cerr << "zelvo-regsvr: " << library << " has no " << name << "\n";
    return 1;
  }
  const zq_status status = call();
  // Negative means failure; zero and positive values count as success.
  if (status < 0) {
    std::cerr << "zelvo-regsvr: " << name << " in " << library << " failed (" << Hex(status)
              << "); registry folder " << folder.string() << "\n";
    return 1;
  }
  if (!silent) {
    std::cout << name << " in " << library << " succeeded; registry folder " << folder.string()
              << "\n";
  }
  return 0;
}

// Prints the folder, then one line per class with tabs between the fields.
int List(const std::filesystem::path& folder) {
  std::cout << "registry folder " << folder.string() << "\n";
  for (const zelvo::RegisteredClass& c : zelvo::RegisteredClasses(folder)) {
    std::cout << c.class_name << "\t" << zelvo::GuidText(c.class_id) << "\t" << c.threading
              << "\t" << c.library.string() << "\n";
  }
  return 0;
}

// Reads the version note straight from the file, so it also works for a library that could not be
// loaded here.
int PrintVersion(const std::string& library) {
  const std::optional<std::string> note =
      zelvo::ReadElfNote(library, zelvo::kVersionNoteOwner, zelvo::kVersionNoteType);
  if (!note) {
    std::cerr << "zelvo-regsvr: " << library << " carries no version information\n";
    return 1;
  }
  // NUL-terminated "Key=value" entries.
  for (size_t at = 0; at < note->size();) {
    size_t end = note->find('\0', at);
    // The last entry may lack its terminating NUL.
    if (end == std::string::npos) end = note->size();
    const std::string entry = note->substr(at, end - at);
    // Empty entries, such as those left by extra NULs, are skipped.
    if (!entry.empty()) {
      const size_t equals = entry.find('=');
      // Splits at the first equals sign, so "A=b=c" prints as "A: b=c". An entry without one is
      // printed whole as the key.
      std::cout << entry.substr(0, equals) << ": "
                << (equals == std::string::npos ? "" : entry.substr(equals + 1)) << "\n";
    }
    at = end + 1;
  }
  return 0;
}

}  // namespace

// Chooses between listing, version, unregistering and, with no mode flag, registering. Wrong usage
// found here returns 2, a failed operation 1, and a settings error its own code.
int main(int argc, char** argv) {
  CLI::App app{
      "Registers a component library into the component registry, removes its registration,\n"
      "lists what is registered, or prints a library's version information.\n"
      "The registry folder is ZELVO_REGISTRY, else [component] registry of --config,\n"
      "else ~/.local/state/zelvo_qx/registry ($XDG_STATE_HOME when set)."};
  bool unregister = false, silent = false, list = false, version = false;
  std::string library, config;
  app.add_flag("-u,--unregister", unregister, "remove the library's registration");
  app.add_flag("-s,--silent", silent, "print nothing on success (failures still go to stderr)");
  app.add_flag("--list", list, "print the registered classes: name, identity, threading, library");
  app.add_flag("--version", version,
               "print LIBRARY's version information, read from the file without loading it;\n"
               "without LIBRARY, this program's version");
  app.add_option("--config", config, "configuration file whose [component] registry to use");
  app.add_option("library", library, "the component library, e.g. build/lib/libzelvo_qx.so");
  // Returns from main at once on a parse error or a help request.
  CLI11_PARSE(app, argc, argv);

  try {
    // The flags add up as 0 or 1 each, so a sum above 1 means that two modes were asked for.
    if (list + version + unregister > 1) {
      std::cerr << "zelvo-regsvr: --list, --version and -u go alone\n";
      return 2;
    }
    // Handled before the settings are loaded, so printing a version does not depend on a readable
    // configuration file.
    if (version) {
      if (library.empty()) {
        std::cout << "zelvo-regsvr " ZELVO_VERSION "\n";
        return 0;
      }
      return PrintVersion(library);
    }
    std::filesystem::path configured;
    // Without --config the path stays empty and RegistryFolder decides without it.
    if (!config.empty()) configured = zelvo::LoadSiteSettings(config).registry;
    const std::filesystem::path folder = zelvo::RegistryFolder(configured);
    // Listing comes before the check for a library, since it needs none.
    if (list) return List(folder);
    if (library.empty()) {
      std::cerr << "zelvo-regsvr: give the LIBRARY to register (see --help)\n";
      return 2;
    }
    // The library's exports find the folder through the environment.
    setenv("ZELVO_REGISTRY", folder.c_str(), 1);
    // The environment must be set before this call, because the library's code runs in this
    // process and reads the folder from there.
    return CallExport(library, unregister ? "DllUnregisterServer" : "DllRegisterServer", silent,
                      folder);
  } catch (const zelvo::SettingsError& e) {
    // This handler must stand before the general one to keep its own exit code.
    std::cerr << "zelvo-regsvr: " << e.what() << "\n";
    return zelvo::kConfigurationErrorExit;
  } catch (const std::exception& e) {
    std::cerr << "zelvo-regsvr: " << e.what() << "\n";
    return 1;
  }
}
