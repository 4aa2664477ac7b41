#include "host/component_settings.h"

#include <memory>

#include "host/error_log.h"
#include "values/failure.h"

namespace zelvo {
namespace {

std::unique_ptr<const ComponentSettings>& Installed() {
  static std::unique_ptr<const ComponentSettings> settings;
  return settings;
}

}  // namespace

std::string CatalogueConnectionString(const ComponentSettings& settings) {
  return "driver={sql server};server=" + settings.sqlserver + ";uid=" + settings.sqluid +
         ";pwd=" + settings.sqlpwd + ";database=" + settings.sqldatabase + ";";
}

void ConfigureComponent(ComponentSettings settings) {
  SetLogSecret(settings.sqlpwd);
  Installed() = std::make_unique<const ComponentSettings>(std::move(settings));
}

const ComponentSettings& CurrentSettings() {
  if (!Installed()) throw Failure(-2147221164, "The component has no configuration");
  return *Installed();
}

}  // namespace zelvo
