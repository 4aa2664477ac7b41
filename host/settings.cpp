/*
 * Reads the TOML configuration file into a Settings object and hands the loaded values to the
 * component. LoadSettings parses the file, then passes one Reader and the growing Settings through
 * a reader function per section; these note mistakes in the Reader and carry on, and ThrowIfErrors
 * raises them together at the end. Routes must be read before pages, because page properties are
 * checked against the routed classes. ApplyComponentSettings is a separate step, so loading by
 * itself configures nothing.
 */
#include "host/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

// Must come before the toml++ header, which reads it: parse_file then throws toml::parse_error, as
// LoadSettings expects, and returns a plain table.
#define TOML_EXCEPTIONS 1
#include <toml++/toml.h>

#include "host/error_log.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

// Fetches typed values from the parsed file and collects the errors found on the way. A getter
// that meets a value of the wrong type notes it and gives an empty result, so callers can fall
// back to a default and go on; the noted error still makes the load fail at the end.
class Reader {
 public:
  explicit Reader(std::filesystem::path file) : file_(std::move(file)) {}

  // Records an error and goes on reading, so that one run names every error
  // of the file.
  void Note(const toml::source_region& where, std::string_view key, std::string_view what) const {
    std::string msg = file_.string();
    if (where.begin.line > 0) msg += ":" + std::to_string(where.begin.line);
    msg += ": ";
    if (!key.empty()) msg += std::string(key) + ": ";
    msg += what;
    errors_.emplace_back(where.begin.line, std::move(msg));
  }

  // Records an error after which nothing more can be read, and throws.
  [[noreturn]] void Fail(const toml::source_region& where, std::string_view key,
                         std::string_view what) const {
    Note(where, key, what);
    ThrowErrors();
  }

  // Throws a SettingsError with every recorded error, one per line, if any.
  void ThrowIfErrors() const {
    if (!errors_.empty()) ThrowErrors();
  }

  // Checks that table holds no key outside known.
  void OnlyKnown(const toml::table& table, std::string_view section,
                 std::initializer_list<std::string_view> known) const {
    for (const auto& [key, node] : table) {
      bool ok = false;
      for (auto k : known) ok |= key.str() == k;
      if (!ok) Note(node.source(), Qualified(section, key.str()), "unknown key");
    }
  }

  // Returns null both for a missing section and for one that is not a table, so a caller needs one
  // test before skipping it. Only a required section is reported when missing; a wrong type is
  // reported in either case.
  const toml::table* Section(const toml::table& root, std::string_view name, bool required) const {
    const toml::node* node = root.get(name);
    if (!node) {
      if (required) Note(root.source(), name, "missing section [" + std::string(name) + "]");
      return nullptr;
    }
    if (!node->is_table()) Note(node->source(), name, "must be a table");
    return node->as_table();
  }

  std::optional<std::string> String(const toml::table& t, std::string_view section,
                                    std::string_view key) const {
    const toml::node* node = t.get(key);
    if (!node) return std::nullopt;
    if (!node->is_string()) {
      Note(node->source(), Qualified(section, key), "must be a string");
      return std::nullopt;
    }
    return node->value<std::string>();
  }

  std::string RequiredString(const toml::table& t, std::string_view section,
                             std::string_view key) const {
    if (t.contains(key)) return String(t, section, key).value_or("");
    Note(t.source(), Qualified(section, key), "missing (it has no built-in value)");
    return {};
  }

  // A required address the pages append paths to, so it must end with "/".
  std::string RequiredBase(const toml::table& t, std::string_view section,
                           std::string_view key) const {
    std::string value = RequiredString(t, section, key);
    // Tested only for a string that is present, since the other cases have been noted already. An
    // empty string fails the test too.
    if (t.contains(key) && t.get(key)->is_string() && !value.ends_with('/')) {
      Note(t.get(key)->source(), Qualified(section, key),
           "must end with \"/\" (the pages append paths to it)");
    }
    return value;
  }

  // An integer key, which must lie in [min, max].
  std::optional<int64_t> Integer(const toml::table& t, std::string_view section,
                                 std::string_view key, int64_t min, int64_t max) const {
    const toml::node* node = t.get(key);
    if (!node) return std::nullopt;
    if (!node->is_integer()) {
      Note(node->source(), Qualified(section, key), "must be an integer");
      return std::nullopt;
    }
    const int64_t v = *node->value<int64_t>();
    // Both bounds are allowed. A value outside them is dropped, so a caller's later cast to a
    // narrower type does not see it.
    if (v < min || v > max) {
      Note(node->source(), Qualified(section, key),
           "must be from " + std::to_string(min) + " to " + std::to_string(max));
      return std::nullopt;
    }
    return v;
  }

  std::filesystem::path Path(const std::string& value) const {
    // Empty stays empty, which callers use for "not set"; joined to the folder it would name the
    // folder itself.
    if (value.empty()) return {};
    std::filesystem::path p(value);
    // Relative paths count from the configuration file's folder, not the working directory:
    // "../log" in /a/b/z.toml becomes /a/log. The work is on the text alone, so the path need not
    // exist.
    if (p.is_relative()) p = file_.parent_path() / p;
    return p.lexically_normal();
  }

  static std::string Qualified(std::string_view section, std::string_view key) {
    if (section.empty()) return std::string(key);
    return std::string(section) + "." + std::string(key);
  }

 private:
  // Sorting is needed because sections are read in a fixed order, not the file's; being stable, it
  // keeps errors of one line in the order they were noted.
  [[noreturn]] void ThrowErrors() const {
    // In the order of the file's lines.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string all;
    for (const auto& [line, e] : errors_) all += (all.empty() ? "" : "\n") + e;
    throw SettingsError(all);
  }

  std::filesystem::path file_;
  // Mutable so that the section readers, which take a const Reader, can note errors.
  mutable std::vector<std::pair<toml::source_index, std::string>> errors_;  // line, message
};

// How the SQLite catalogue's writes are committed.
void ReadCatalogueWrites(const Reader& r, const toml::table& t, Settings& s) {
  s.write_busy_timeout_ms = r.Integer(t, "catalogue", "write_busy_timeout_ms", 1, 60000)
                                .value_or(s.write_busy_timeout_ms);
  s.wal_limit_bytes = r.Integer(t, "catalogue", "wal_limit_bytes", int64_t{1} << 16, int64_t{1} << 36)
                          .value_or(s.wal_limit_bytes);
}

void ReadCatalogueAttributes(const Reader& r, const toml::table& attributes,
                             ComponentSettings& c) {
  // Looked up through AsciiLower, so each entry must be written in lower case or it would not
  // match.
  static const std::set<std::string> kSaidBySettings = {
      "driver", "dsn", "filedsn", "server", "servername", "uid", "user", "username",
      "pwd", "password", "database", "port"};
  for (const auto& [key, value] : attributes) {
    const std::string name(key.str());
    const std::string qualified = "catalogue.attributes." + name;
    // These characters have a meaning in an ODBC connection string, where "=" ends a name, ";"
    // ends a pair and braces quote a value.
    if (name.empty() || name.find_first_of("=;{} ") != std::string::npos) {
      r.Note(value.source(), qualified, "is not an ODBC attribute name");
    } else if (kSaidBySettings.count(AsciiLower(name))) {
      r.Note(value.source(), qualified, "is set by the [catalogue] settings themselves");
    } else if (value.is_string()) {
      c.attributes.emplace_back(name, *value.value<std::string>());
    } else if (value.is_integer()) {
      c.attributes.emplace_back(name, std::to_string(*value.value<int64_t>()));
    } else {
      r.Note(value.source(), qualified, "must be a string or an integer");
    }
  }
}

// What a database server needs beyond the four settings: the driver, the
// port, free ODBC attributes (which may not say again what the settings
// say) and the time-outs.
void ReadCatalogueServer(const Reader& r, const toml::table& t, Settings& s) {
  ComponentSettings& c = s.component;
  c.driver = r.String(t, "catalogue", "driver").value_or("");
  if (c.driver.find_first_of("{}") != std::string::npos) {
    r.Note(t.get("driver")->source(), "catalogue.driver", "must not hold a brace");
  }
  // 0 stands for no port given; the range keeps the file from setting it.
  c.port = static_cast<int>(r.Integer(t, "catalogue", "port", 1, 65535).value_or(0));
  if (const toml::node* node = t.get("attributes")) {
    if (!node->is_table()) {
      r.Note(node->source(), "catalogue.attributes", "must be a table");
    } else {
      ReadCatalogueAttributes(r, *node->as_table(), c);
    }
  }
  for (auto [key, into] : {std::pair{"connect_timeout_seconds", &s.catalogue_timeouts.connect_seconds},
                           std::pair{"statement_timeout_seconds",
                                     &s.catalogue_timeouts.statement_seconds}}) {
    *into = static_cast<int>(r.Integer(t, "catalogue", key, 1, 3600).value_or(*into));
  }
}

void ReadCatalogue(const Reader& r, const toml::table& root, Settings& s) {
  const toml::table* section = r.Section(root, "catalogue", true);
  if (!section) return;
  const toml::table& t = *section;
  r.OnlyKnown(t, "catalogue",
              {"backend", "sqlserver", "sqluid", "sqlpwd", "sqldatabase", "write_busy_timeout_ms",
               "wal_limit_bytes", "driver", "port", "attributes", "connect_timeout_seconds",
               "statement_timeout_seconds"});
  const std::string backend = r.String(t, "catalogue", "backend").value_or("sqlite");
  if (backend == "sqlite") {
    s.backend = Backend::kSqlite;
  } else if (backend == "odbc") {
    s.backend = Backend::kOdbc;
  } else {
    // Only a string from the file gets here, since an absent or mistyped key has become "sqlite";
    // get() is therefore not null.
    r.Note(t.get("backend")->source(), "catalogue.backend", "must be \"sqlite\" or \"odbc\"");
  }
  ComponentSettings& c = s.component;
  c.sqlserver = r.RequiredString(t, "catalogue", "sqlserver");
  c.sqluid = r.RequiredString(t, "catalogue", "sqluid");
  // The environment variable wins over the file, even when it is set to an empty string, and the
  // file may then leave the password out.
  if (const char* env = std::getenv("ZELVO_SQLPWD")) {
    c.sqlpwd = env;
    r.String(t, "catalogue", "sqlpwd");  // still type-checked
  } else {
    c.sqlpwd = r.RequiredString(t, "catalogue", "sqlpwd");
  }
  c.sqldatabase = r.RequiredString(t, "catalogue", "sqldatabase");
  // For SQLite the name is a file path and is resolved against the configuration file's folder;
  // for ODBC it is kept as written.
  if (s.backend == Backend::kSqlite) c.sqldatabase = r.Path(c.sqldatabase).string();
  ReadCatalogueWrites(r, t, s);
  ReadCatalogueServer(r, t, s);
}

void ReadSite(const Reader& r, const toml::table& root, Settings& s) {
  const toml::table* section = r.Section(root, "site", true);
  if (!section) return;
  const toml::table& t = *section;
  r.OnlyKnown(t, "site", {"siteurl", "adscripturl", "softsiteurl", "root"});
  s.component.siteurl = r.RequiredBase(t, "site", "siteurl");
  s.component.adscripturl = r.RequiredBase(t, "site", "adscripturl");
  s.component.softsiteurl = r.RequiredBase(t, "site", "softsiteurl");
  // Without the key this is the folder "site" beside the configuration file.
  s.site_root = r.Path(r.String(t, "site", "root").value_or("site"));
}

// The [server] keys of running a site: the admin listener and the form of
// the access log.
void ReadOperatorKeys(const Reader& r, const toml::table& t, Settings& s) {
  // A key read here must also be in the list ReadServer gives to OnlyKnown, or it is reported as
  // unknown.
  s.admin_listen = r.String(t, "server", "admin_listen").value_or("");
  const std::string format = r.String(t, "server", "access_log_format").value_or("combined");
  if (format == "combined") {
    s.access_log_json = false;
  } else if (format == "json") {
    s.access_log_json = true;
  } else {
    r.Note(t.get("access_log_format")->source(), "server.access_log_format",
           "must be \"combined\" or \"json\"");
  }
}

// The [server] numbers and their ranges: wide enough for any real site,
// narrow enough that no product or conversion of them can overflow.
void ReadServer(const Reader& r, const toml::table& root, Settings& s) {
  const toml::table* t = r.Section(root, "server", false);
  if (!t) return;
  r.OnlyKnown(*t, "server",
              {"listen", "threads", "io_threads", "access_log", "max_connections",
               "max_connections_per_address", "max_sending_per_address", "max_header_bytes",
               "max_target_bytes", "max_body_bytes", "request_timeout_seconds", "admin_listen",
               "access_log_format"});
  // Takes the field both as default and as target, and casts to the field's own type, so each
  // range below must fit that type.
  const auto integer = [&](std::string_view key, auto& value, int64_t min, int64_t max) {
    value = static_cast<std::remove_reference_t<decltype(value)>>(
        r.Integer(*t, "server", key, min, max).value_or(value));
  };
  s.listen = r.String(*t, "server", "listen").value_or(s.listen);
  s.access_log = r.Path(r.String(*t, "server", "access_log").value_or(""));
  integer("threads", s.threads, 0, kMaxThreads);
  integer("io_threads", s.io_threads, 0, 64);
  integer("max_connections", s.max_connections, 1, 1000000);
  integer("max_connections_per_address", s.max_connections_per_address, 1, 1000000);
  integer("max_sending_per_address", s.max_sending_per_address, 1, 1000000);
  // A header field's name and value can each hold at most 65,535 bytes in
  // the parser, so the whole header stays within that.
  integer("max_header_bytes", s.max_header_bytes, 256, 65535);
  integer("max_target_bytes", s.max_target_bytes, 16, 65535);
  integer("max_body_bytes", s.max_body_bytes, 0, int64_t{1} << 30);
  integer("request_timeout_seconds", s.request_timeout_seconds, 1, 3600);
  ReadOperatorKeys(r, *t, s);
}

void ReadComponent(const Reader& r, const toml::table& root, Settings& s) {
  const toml::table* t = r.Section(root, "component", false);
  if (!t) return;
  r.OnlyKnown(*t, "component", {"logdir", "registry"});
  s.logdir = r.Path(r.String(*t, "component", "logdir").value_or(""));
  s.registry = r.Path(r.String(*t, "component", "registry").value_or(""));
  std::error_code error;
  // The error_code form does not throw, so a folder that cannot be examined is reported as
  // missing. A non-empty logdir can only come from the file, so get() below is not null.
  if (!s.logdir.empty() && !std::filesystem::is_directory(s.logdir, error)) {
    r.Note(t->get("logdir")->source(), "component.logdir",
           "the folder " + s.logdir.string() + " does not exist");
  }
}

// A [routes] table replaces the default routes as a whole; the two are not merged, so an empty
// table leaves no routes. Page names are stored in lower case, the form in which ReadPages looks
// them up.
void ReadRoutes(const Reader& r, const toml::table& root, const PageClassCatalogue& classes,
                Settings& s) {
  const toml::table* t = r.Section(root, "routes", false);
  if (!t) {
    for (const auto& [page, class_name] : classes.default_routes) {
      s.routes[AsciiLower(page)] = class_name;
    }
    return;
  }
  for (const auto& [page, node] : *t) {
    const std::string key = "routes." + std::string(page.str());
    if (page.str().empty() || page.str().find('/') != std::string_view::npos) {
      r.Note(node.source(), key, "must be a page file name without \"/\"");
    } else if (!node.is_string()) {
      r.Note(node.source(), key, "must be a string (a class name)");
    } else if (const std::string class_name = *node.value<std::string>();
               !classes.variables(class_name)) {
      r.Note(node.source(), key, "\"" + class_name + "\" is not a class of the component");
    } else if (!s.routes.emplace(AsciiLower(page.str()), class_name).second) {
      // TOML keys differ by case, so "A.asp" and "a.asp" are two keys of the table but one route;
      // emplace refuses the second.
      r.Note(node.source(), key, "the page is routed twice");
    }
  }
}

// A page property's value: any TOML scalar but a date or time.
std::optional<Variant> PropertyValue(const Reader& r, const toml::node& value,
                                     std::string_view key) {
  // value_exact converts nothing, so 1 stays an integer, 1.0 a double and true a truth value,
  // whatever the order of these tests.
  if (auto text = value.value_exact<std::string>()) return Variant(std::move(*text));
  if (auto integer = value.value_exact<int64_t>()) return Variant(*integer);
  if (auto number = value.value_exact<double>()) return Variant(*number);
  if (auto truth = value.value_exact<bool>()) return Variant(*truth);
  r.Note(value.source(), key, "must be text, a number or a truth value");
  return std::nullopt;
}

// Runs after ReadRoutes, since a page counts as known only through its entry in s.routes, and the
// class named there decides which variables may be set.
void ReadPages(const Reader& r, const toml::table& root, const PageClassCatalogue& classes,
               Settings& s) {
  const toml::table* pages = r.Section(root, "pages", false);
  if (!pages) return;
  for (const auto& [page, node] : *pages) {
    const std::string key = "pages." + std::string(page.str());
    const auto route = s.routes.find(AsciiLower(page.str()));
    if (route == s.routes.end()) {
      r.Note(node.source(), key, "not a page of the site");
      continue;
    }
    // Dereferenced below without a test, which relies on every route naming a known class:
    // ReadRoutes checks this for routes from the file, and default_routes must keep the same rule.
    const std::optional<PageVariableNames> variables = classes.variables(route->second);
    if (!node.is_table()) {
      r.Note(node.source(), key, "must be a table");
      continue;
    }
    // Page names that differ only by case share this entry, and their properties are appended to
    // one list.
    PageProperties& props = s.page_properties[AsciiLower(page.str())];
    for (const auto& [name, value] : *node.as_table()) {
      const std::string qualified = key + "." + std::string(name.str());
      bool known = false;
      // Matched without regard to case, but stored below in the file's spelling.
      for (std::string_view v : *variables) known |= EqualsIgnoreCase(v, name.str());
      if (!known) {
        r.Note(value.source(), qualified, "not a page variable of " + std::string(page.str()));
      } else if (std::optional<Variant> v = PropertyValue(r, value, qualified)) {
        props.emplace_back(std::string(name.str()), std::move(*v));
      }
    }
  }
}

// Why file cannot be read as a configuration file, in the system's words;
// empty when it can.
std::string Unreadable(const std::filesystem::path& file) {
  std::error_code error;
  // Checked first because fopen may open a folder for reading without an error, and only a later
  // read would fail.
  if (std::filesystem::is_directory(file, error)) return std::strerror(EISDIR);
  std::FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return std::strerror(errno);
  std::fclose(f);
  return {};
}

}  // namespace

// Returns a reference into this object, or to a shared empty list for a page without properties,
// so it must not be kept longer than the Settings. Case is ignored because ReadPages stores
// lower-case names.
const PageProperties& Settings::PropertiesFor(std::string_view page) const {
  static const PageProperties none;
  auto it = page_properties.find(AsciiLower(page));
  return it == page_properties.end() ? none : it->second;
}

Settings LoadSettings(const std::filesystem::path& file, const PageClassCatalogue& classes) {
  Settings s;
  // Made absolute at once, so that error texts and relative paths no longer depend on the working
  // directory.
  s.file = std::filesystem::absolute(file);
  Reader r(s.file);
  if (std::string why = Unreadable(s.file); !why.empty()) {
    r.Fail(toml::source_region{}, "", "cannot read the configuration file: " + why);
  }
  toml::table root;
  try {
    root = toml::parse_file(s.file.string());
  } catch (const toml::parse_error& e) {
    r.Fail(e.source(), "", std::string(e.description()));
  }
  r.OnlyKnown(root, "", {"catalogue", "site", "server", "component", "routes", "pages"});
  ReadCatalogue(r, root, s);
  ReadSite(r, root, s);
  ReadServer(r, root, s);
  ReadComponent(r, root, s);
  ReadRoutes(r, root, classes, s);
  ReadPages(r, root, classes, s);
  r.ThrowIfErrors();
  return s;
}

void ApplyComponentSettings(const Settings& settings) {
  ConfigureComponent(settings.component);
  SetDatabaseTimeouts(settings.catalogue_timeouts);
  // An empty logdir leaves the log directory as it is.
  if (!settings.logdir.empty()) SetLogDirectory(settings.logdir);
}

}  // namespace zelvo
