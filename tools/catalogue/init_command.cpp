/*
 * Creates a catalogue at the given location and, when asked, fills it with demo movies based on
 * the current date.
 */
#include <memory>

#include "schema/catalogue_schema.h"
#include "schema/demo_catalogue.h"
#include "tools/catalogue/catalogue_location.h"
#include "tools/catalogue/commands.h"
#include "values/date.h"

namespace zelvo {

void AddInitCommand(CLI::App& app) {
  CLI::App* init = app.add_subcommand(
      "init", "Create a new catalogue with the empty tables: an SQLite file, or the database "
              "a configuration's [catalogue] names (SQLite, PostgreSQL, SQL Server)");
  auto where = std::make_shared<CatalogueLocation>();
  auto demo = std::make_shared<bool>(false);
  init->add_flag("--demo", *demo, "Fill the catalogue with the demo movies");
  where->AddTo(*init);
  // Holds both shared pointers by value, since parsing fills them in and runs this after the
  // function has returned.
  init->callback([where, demo] {
    std::unique_ptr<DatabaseHandle> db = where->Create();
    if (*demo) FillDemoCatalogue(*db, Date::Now());
  });
}

}  // namespace zelvo
