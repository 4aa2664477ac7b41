// The configuration file (TOML) of the programs that host the pages.
//
// Every key is known and typed; a missing file (with the system's reason),
// bad TOML, an unknown key, a value of the wrong type or out of its bounds, a
// missing required key or a site address without its final "/" is a
// SettingsError whose message names the file, the line and the key of each
// error in the file, all of them at once. Relative paths are relative
// to the file's folder. The database password may come from the environment
// variable ZELVO_SQLPWD instead of the file.
#ifndef ZELVO_HOST_SETTINGS_H_
#define ZELVO_HOST_SETTINGS_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/component_settings.h"
#include "platform/data_source.h"
#include "platform/database_timeouts.h"
#include "values/variant.h"

namespace zelvo {

// Its message holds every error found in the file, one per line.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exit status of every program for a configuration it refuses
// (EX_CONFIG of sysexits.h), so that a service manager can tell it from a
// crash and not restart in vain.
inline constexpr int kConfigurationErrorExit = 78;

// The most threads [server] threads may ask for.
inline constexpr int64_t kMaxThreads = 1024;

// Page properties a page script sets before AspClassInit, by variable name:
// text, an integer, a floating number or a truth value, as the file gives it.
using PageProperties = std::vector<std::pair<std::string, Variant>>;

struct Settings {
  std::filesystem::path file;

  // [catalogue]; for the SQLite backend `sqldatabase` is made absolute.
  Backend backend = Backend::kSqlite;
  ComponentSettings component;
  // How long one group commit of the SQLite catalogue's writes waits for the
  // write lock before the writes are kept in memory and tried again.
  int64_t write_busy_timeout_ms = 1000;
  int64_t wal_limit_bytes = int64_t{64} << 20;  // the write-ahead log stays below it
  DatabaseTimeouts catalogue_timeouts;

  // [site]
  std::filesystem::path site_root;

  // [server]
  std::string listen = "127.0.0.1:8080";
  unsigned threads = 0;     // threads running pages; 0: one per CPU the process may use
  unsigned io_threads = 0;  // threads reading and writing connections; 0: one per four usable CPUs
  std::filesystem::path access_log;  // empty: standard output
  int64_t max_connections = 1024;
  int64_t max_connections_per_address = 512;
  int64_t max_sending_per_address = 32;  // connections still sending their request
  int64_t max_header_bytes = 8192;
  int64_t max_target_bytes = 8192;
  int64_t max_body_bytes = 1 << 20;
  int64_t request_timeout_seconds = 10;
  std::string admin_listen;  // HOST:PORT of /healthz and /metrics; empty: none
  bool access_log_json = false;  // one JSON object per line instead of combined

  // [component]
  std::filesystem::path logdir;  // empty: the folder of the component library
  std::filesystem::path registry;  // empty: ZELVO_REGISTRY, else the user's state folder

  // [routes]: page file name (lower case) -> class name; without the
  // section, the component's own eight.
  std::map<std::string, std::string> routes;

  // [pages."<page>.asp"], keyed by the lower-case page file name.
  std::map<std::string, PageProperties> page_properties;

  // The properties configured for a page, none when it has no section.
  const PageProperties& PropertiesFor(std::string_view page) const;
};

// The component's page classes, as [routes] and [pages."<page>"] are
// checked against them.
using PageVariableNames = std::span<const std::string_view>;
struct PageClassCatalogue {
  // The routes of a file without [routes]: page file name -> class name.
  std::vector<std::pair<std::string, std::string>> default_routes;
  // The page variables of a class name ("zelvo_qx.Class6"), or nothing when
  // it is not a class of the component.
  std::function<std::optional<PageVariableNames>(std::string_view class_name)> variables;
};

Settings LoadSettings(const std::filesystem::path& file, const PageClassCatalogue& classes);

// Installs the component side of the settings: the pages' settings and the
// folder of the error log.
void ApplyComponentSettings(const Settings& settings);

}  // namespace zelvo

#endif  // ZELVO_HOST_SETTINGS_H_
