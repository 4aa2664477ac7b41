#include <memory>
#include <string>

#include "schema/catalogue_schema.h"
#include "schema/demo_catalogue.h"
#include "tools/catalogue/commands.h"
#include "values/date.h"

namespace zelvo {

void AddInitCommand(CLI::App& app) {
  CLI::App* init = app.add_subcommand("init", "Create a new catalogue file with the empty tables");
  auto path = std::make_shared<std::string>();
  auto demo = std::make_shared<bool>(false);
  init->add_flag("--demo", *demo, "Fill the catalogue with the demo movies");
  init->add_option("DBFILE", *path, "The catalogue file to create (must not exist)")->required();
  init->callback([path, demo] {
    CreateCatalogue(*path);
    if (*demo) FillDemoCatalogue(*path, Date::Now());
  });
}

}  // namespace zelvo
