#include "tools/catalogue/catalogue_location.h"

#include "dispatch/page_dispatch.h"
#include "host/component_settings.h"

namespace zelvo {

void CatalogueLocation::AddTo(CLI::App& command) {
  CLI::Option_group* where = command.add_option_group("catalogue", "the catalogue, one of:");
  where->add_option("DBFILE", dbfile, "the catalogue's SQLite file");
  where->add_option("--config", config, "a configuration file whose [catalogue] names it");
  where->require_option(1);
}

Backend CatalogueLocation::backend() const {
  return config.empty() ? Backend::kSqlite : LoadSiteSettings(config).backend;
}

std::string CatalogueLocation::ConnectionString() const {
  if (config.empty()) {
    ComponentSettings settings;
    settings.sqldatabase = dbfile;
    return CatalogueConnectionString(settings);
  }
  return CatalogueConnectionString(LoadSiteSettings(config).component);
}

std::string CatalogueLocation::Describe() const {
  return config.empty() ? dbfile : "the catalogue of " + config;
}

std::unique_ptr<DatabaseHandle> CatalogueLocation::Open() const {
  return OpenDatabase(backend(), ConnectionString());
}

}  // namespace zelvo
