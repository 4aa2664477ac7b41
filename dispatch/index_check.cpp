/*
 * Turns each index missing from a SQLite catalogue into a warning that includes the command to
 * create it, with this configuration's own file filled in.
 */
#include "dispatch/index_check.h"

#include "platform/database.h"
#include "schema/catalogue_indexes.h"
#include "values/failure.h"

namespace zelvo {

std::vector<std::string> MissingIndexWarnings(const Settings& settings) {
  std::vector<std::string> warnings;
  if (settings.backend != Backend::kSqlite) return warnings;
  try {
    auto db = OpenDatabase(settings.backend, CatalogueConnectionString(settings.component));
    for (const CatalogueIndex& index : MissingIndexes(*db)) {
      warnings.push_back("warning: the catalogue has no index " + std::string(index.name) +
                         " on " + index.Describe() +
                         ", so pages read more of it than they show; `zelvo-catalogue index "
                         "--config " +
                         settings.file.string() + "` makes it");
    }
  } catch (const Failure&) {
    // Drops warnings gathered before the failure, so the caller gets the full list or none.
    // Exceptions other than Failure pass through.
    warnings.clear();
  }
  return warnings;
}

}  // namespace zelvo
