/*
 * Resolves where a catalogue lives, either an SQLite file or a configuration that names a
 * database, and opens or creates it. An empty config member selects the file throughout; otherwise
 * the settings are loaded afresh by each method that needs them.
 */
#include "tools/catalogue/catalogue_location.h"

#include <filesystem>

#include "dispatch/page_dispatch.h"
#include "host/component_settings.h"
#include "schema/catalogue_schema.h"

namespace zelvo {

// The ending is compared exactly, so "site.toml" is a configuration but "site.TOML" is taken as a
// database file.
CatalogueLocation CatalogueLocation::FromPath(const std::string& path) {
  CatalogueLocation where;
  (path.ends_with(".toml") ? where.config : where.dbfile) = path;
  return where;
}

void CatalogueLocation::AddTo(CLI::App& command) {
  // The options write into this object's members during parsing, so it must live until then. The
  // group demands exactly one of the two.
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
  if (config.empty()) return OpenDatabase(Backend::kSqlite, ConnectionString());
  const Settings settings = LoadSiteSettings(config);
  // Timeouts are set before the database is opened; a bare file path leaves them as they are.
  SetDatabaseTimeouts(settings.catalogue_timeouts);
  return OpenDatabase(settings.backend, CatalogueConnectionString(settings.component));
}

std::string CatalogueLocation::SqliteFile() const {
  if (config.empty()) return dbfile;
  const Settings settings = LoadSiteSettings(config);
  // An empty result tells Create and OpenOrCreate that the backend has no file to make or look
  // for.
  return settings.backend == Backend::kSqlite ? settings.component.sqldatabase : std::string();
}

std::unique_ptr<DatabaseHandle> CatalogueLocation::Create() const {
  const std::string file = SqliteFile();
  if (!file.empty()) {
    CreateCatalogue(file);
    return Open();
  }
  std::unique_ptr<DatabaseHandle> db = Open();
  CreateCatalogueTables(*db);
  return db;
}

std::unique_ptr<DatabaseHandle> CatalogueLocation::OpenOrCreate() const {
  const std::string file = SqliteFile();
  // A missing file goes to Create; an existing database is opened and gets tables if it has none.
  if (!file.empty() && !std::filesystem::exists(file)) return Create();
  std::unique_ptr<DatabaseHandle> db = Open();
  if (!HasCatalogueTables(*db)) CreateCatalogueTables(*db);
  return db;
}

}  // namespace zelvo
