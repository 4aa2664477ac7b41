// Where a zelvo-catalogue command finds its catalogue: a database file
// (SQLite), or a configuration file whose [catalogue] section names any
// backend, given as `--config FILE`. Exactly one of the two is given.
#ifndef ZELVO_TOOLS_CATALOGUE_CATALOGUE_LOCATION_H_
#define ZELVO_TOOLS_CATALOGUE_CATALOGUE_LOCATION_H_

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "platform/data_source.h"
#include "platform/database.h"

namespace zelvo {

struct CatalogueLocation {
  std::string dbfile;
  std::string config;

  // A path given where either kind may stand: one ending in ".toml" is a
  // configuration, anything else a database file.
  static CatalogueLocation FromPath(const std::string& path);

  // The positional DBFILE and the --config option on command, one of them
  // required.
  void AddTo(CLI::App& command);

  // The backend and the connection string the pages would build for it.
  // Throws SettingsError for a bad configuration file.
  Backend backend() const;
  std::string ConnectionString() const;

  // What to call the catalogue in messages, without any password.
  std::string Describe() const;

  // A handle on the catalogue; throws Failure when it cannot be reached.
  std::unique_ptr<DatabaseHandle> Open() const;

  // A new catalogue with the empty tables, and a handle on it: an SQLite
  // file is created (it must not exist), a database server's database gets
  // the tables (it must not have them yet).
  std::unique_ptr<DatabaseHandle> Create() const;

  // A handle on the catalogue, which is created first when its SQLite file
  // does not exist yet or its database has no tables.
  std::unique_ptr<DatabaseHandle> OpenOrCreate() const;

 private:
  // The SQLite file of the catalogue, or "" when it is on a database server.
  std::string SqliteFile() const;
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_CATALOGUE_LOCATION_H_
