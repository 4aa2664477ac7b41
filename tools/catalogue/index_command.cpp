/*
 * Brings a catalogue's indexes up to date and reports each change. The callback opens the
 * catalogue, creates the missing indexes and then, on SQLite only, drops the replaced ones.
 * Repeating the command on a catalogue that needs no change just prints that nothing is lacking.
 */
#include <iostream>
#include <memory>

#include "schema/catalogue_indexes.h"
#include "tools/catalogue/catalogue_location.h"
#include "tools/catalogue/commands.h"

namespace zelvo {

void AddIndexCommand(CLI::App& app) {
  CLI::App* index = app.add_subcommand(
      "index",
      "Make the indexes the pages' queries need, where the catalogue lacks them, and drop the "
      "older ones they replace");
  auto location = std::make_shared<CatalogueLocation>();
  location->AddTo(*index);
  index->callback([location] {
    const std::unique_ptr<DatabaseHandle> db = location->Open();
    // Creation comes before dropping, so if it throws, the older indexes are still in place.
    const std::vector<CatalogueIndex> made = CreateMissingIndexes(*db, location->backend());
    for (const CatalogueIndex& each : made) {
      std::cout << "made index " << each.name << " on " << each.Describe() << "\n";
    }
    const std::vector<std::string> dropped =
        location->backend() == Backend::kSqlite ? DropReplacedIndexes(*db) : std::vector<std::string>{};
    for (const std::string& each : dropped) {
      std::cout << "dropped index " << each << ", which a new one replaces\n";
    }
    if (made.empty() && dropped.empty()) {
      std::cout << location->Describe() << " has every index the pages need\n";
    }
  });
}

}  // namespace zelvo
