#include "host/component_settings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "host/error_log.h"
#include "values/failure.h"

namespace zelvo {
namespace {

// The settings installed last. A server that re-reads its configuration
// installs new settings while pages on other threads still hold a reference
// to the old ones, so settings once installed are kept for the life of the
// process (a few strings per reload).
std::atomic<const ComponentSettings*>& Installed() {
  static std::atomic<const ComponentSettings*> settings{nullptr};
  return settings;
}

void Keep(std::unique_ptr<const ComponentSettings> settings) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<const ComponentSettings>> kept;
  std::lock_guard lock(mutex);
  Installed().store(settings.get(), std::memory_order_release);
  kept.push_back(std::move(settings));
}

// text as it stands inside braces, where "}" is written twice.
std::string Braced(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '}') out += '}';
  }
  return out;
}

}  // namespace

std::string CatalogueConnectionString(const ComponentSettings& settings) {
  std::string text = "driver={" + (settings.driver.empty() ? "sql server" : Braced(settings.driver)) +
                     "};server=" + settings.sqlserver + ";uid=" + settings.sqluid +
                     ";pwd=" + settings.sqlpwd + ";database=" + settings.sqldatabase + ";";
  if (settings.port != 0) text += "port=" + std::to_string(settings.port) + ";";
  for (const auto& [key, value] : settings.attributes) {
    const bool plain = value.find_first_of(";{}") == std::string::npos &&
                       (value.empty() || (value.front() != ' ' && value.back() != ' '));
    text += key + "=" + (plain ? value : "{" + Braced(value) + "}") + ";";
  }
  return text;
}

void ConfigureComponent(ComponentSettings settings) {
  SetLogSecret(settings.sqlpwd);
  Keep(std::make_unique<const ComponentSettings>(std::move(settings)));
}

const ComponentSettings& CurrentSettings() {
  const ComponentSettings* settings = Installed().load(std::memory_order_acquire);
  if (!settings) throw Failure(-2147221164, "The component has no configuration");
  return *settings;
}

}  // namespace zelvo
