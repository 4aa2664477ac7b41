/*
 * Keeps a library's registration as one TOML file in a folder and reads back the classes such
 * files declare. Writing builds the text from the component's type library, puts it in a temporary
 * file and renames that into place; removal first reads the file to see which library it names.
 * Lookup by class name goes through the full listing, which reads the folder anew on each call, so
 * a change on disk shows at the next lookup.
 */
#include "component/registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

// Must come before the include: with exceptions on, parse_file returns a table and throws
// parse_error, which ReadRegistration relies on.
#define TOML_EXCEPTIONS 1
#include <toml++/toml.h>

#include "component/type_library.h"
#include "values/utf8.h"

namespace zelvo {
namespace fs = std::filesystem;
namespace {

// The name depends on the type library alone, not on the library's path, so two copies of the
// library share one file and the later registration replaces the earlier.
fs::path RegistrationFile(const fs::path& folder) {
  return folder / (std::string(ComponentTypeLibrary().name) + ".toml");
}

std::string RegistrationText(const fs::path& library) {
  const TypeLibrary& lib = ComponentTypeLibrary();
  const std::string lib_id = GuidText(lib.id);
  toml::array interfaces, classes;
  for (const PageClass* c : lib.classes) {
    toml::array properties, methods;
    for (std::string_view name : c->variable_names) properties.push_back(std::string(name));
    for (const PageMethod& m : c->methods) methods.push_back(std::string(m.name));
    interfaces.push_back(toml::table{{"name", std::string(c->interface_name)},
                                     {"id", GuidText(c->interface_id)},
                                     {"typelib", lib_id},
                                     {"base", GuidText(ZQ_IID_DISPATCH)},
                                     {"flags", "dual hidden nonextensible oleautomation"},
                                     {"properties", std::move(properties)},
                                     {"methods", std::move(methods)}});
    classes.push_back(toml::table{{"name", std::string(c->class_name)},
                                  {"id", GuidText(c->class_id)},
                                  {"server", library.string()},
                                  {"threading", "Apartment"},
                                  {"interface", GuidText(c->interface_id)},
                                  {"typelib", lib_id}});
  }
  const toml::table registration{
      {"library", library.string()},
      {"typelib",
       toml::table{{"name", std::string(lib.name)},
                   {"id", lib_id},
                   {"version", std::to_string(lib.major_version) + "." +
                                   std::to_string(lib.minor_version)},
                   {"path", library.string()}}},
      {"interface", std::move(interfaces)},
      {"class", std::move(classes)},
  };
  std::ostringstream text;
  text << "# The registration of " << library.string()
       << ", written by its DllRegisterServer and removed by its DllUnregisterServer.\n\n"
       << registration << "\n";
  return text.str();
}

toml::table ReadRegistration(const fs::path& file) {
  try {
    return toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    throw RegistryError(file.string() + ":" + std::to_string(e.source().begin.line) +
                        ": not a registration: " + std::string(e.description()));
  }
}

// A missing key, a value that is not a string and an empty string all come back as "", so callers
// test only for empty.
template <class Node>
std::string StringOf(const toml::node_view<Node>& node) {
  return node.template value_or<std::string>("");
}

}  // namespace

// An empty variable counts as unset. With neither variable usable the folder is relative to the
// working directory: ./.local/state/zelvo_qx/registry.
fs::path DefaultRegistryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  fs::path base;
  if (state && *state) {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "state";
  }
  return base / "zelvo_qx" / "registry";
}

fs::path RegistryFolder(const fs::path& configured) {
  if (const char* env = std::getenv("ZELVO_REGISTRY"); env && *env) return fs::absolute(env);
  if (!configured.empty()) return fs::absolute(configured);
  return DefaultRegistryFolder();
}

void WriteRegistration(const fs::path& folder, const fs::path& library) {
  const fs::path file = RegistrationFile(folder);
  // In the same folder as the target, so the rename stays within one file system. The process id
  // keeps two registering processes apart, and the .tmp ending keeps the file out of
  // RegisteredClasses: process 4211 writes .zelvo_qx.toml.4211.tmp.
  const fs::path temporary =
      folder / ("." + file.filename().string() + "." + std::to_string(getpid()) + ".tmp");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw RegistryError("cannot create the registry folder " + folder.string() + ": " +
                        error.message());
  }
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << RegistrationText(library);
    // Pushes buffered text out first, so that a full disk shows in the test that follows.
    out.flush();
    if (!out) {
      fs::remove(temporary, error);
      throw RegistryError("cannot write " + temporary.string());
    }
  }
  fs::rename(temporary, file, error);
  if (error) {
    // A second error code, because the clean-up would overwrite the rename's error, which the
    // message still needs.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw RegistryError("cannot write " + file.string() + ": " + error.message());
  }
}

bool RemoveRegistration(const fs::path& folder, const fs::path& library) {
  const fs::path file = RegistrationFile(folder);
  std::error_code error;
  if (!fs::exists(file, error)) return false;
  // The paths are compared as text, so library must be spelled as it was when registered. A file
  // without a library entry reads as "" and stays.
  if (StringOf(ReadRegistration(file)["library"]) != library.string()) return false;
  if (!fs::remove(file, error) || error) {
    throw RegistryError("cannot remove " + file.string() + ": " + error.message());
  }
  return true;
}

std::vector<RegisteredClass> RegisteredClasses(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // For a missing folder the iterator is already at its end, so the loop below finds nothing and
  // the result is empty.
  fs::directory_iterator entries(folder, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throw RegistryError("cannot read the registry folder " + folder.string() + ": " +
                        error.message());
  }
  for (const auto& entry : entries) {
    const fs::path& p = entry.path();
    if (p.extension() == ".toml" && p.filename().string().front() != '.') files.push_back(p);
  }
  // Directory order is unspecified; sorting makes the result repeatable, and with it which of two
  // equal class names FindRegisteredClass picks.
  std::sort(files.begin(), files.end());
  std::vector<RegisteredClass> found;
  for (const fs::path& file : files) {
    const toml::table registration = ReadRegistration(file);
    const toml::array* classes = registration["class"].as_array();
    if (!classes) continue;
    for (const toml::node& node : *classes) {
      const toml::node_view<const toml::node> c(node);
      const std::optional<Guid> id = ParseGuid(StringOf(c["id"]));
      const std::string name = StringOf(c["name"]);
      // One bad entry fails the whole listing, and so also a lookup of some other class.
      if (name.empty() || !id) {
        throw RegistryError(file.string() + ":" + std::to_string(node.source().begin.line) +
                            ": a class without a name or identity");
      }
      found.push_back({name, *id, StringOf(c["server"]), StringOf(c["threading"]), file});
    }
  }
  return found;
}

// The first match in listing order wins. The loop variable is a non-const reference into the
// temporary list, which lives until the loop ends, so the match can be moved out.
std::optional<RegisteredClass> FindRegisteredClass(const fs::path& folder,
                                                   std::string_view class_name) {
  for (RegisteredClass& c : RegisteredClasses(folder)) {
    if (EqualsIgnoreCase(c.class_name, class_name)) return std::move(c);
  }
  return std::nullopt;
}

}  // namespace zelvo
