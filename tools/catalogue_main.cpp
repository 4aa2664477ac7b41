// zelvo-catalogue: creates catalogue databases.
//   zelvo-catalogue init [--demo] DBFILE
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "schema/catalogue_schema.h"
#include "schema/demo_catalogue.h"
#include "values/date.h"
#include "values/failure.h"

int main(int argc, char** argv) {
  CLI::App app{"Creates catalogue databases for the movie site.", "zelvo-catalogue"};
  app.require_subcommand(1);

  CLI::App* init = app.add_subcommand("init", "Create a new catalogue file with the empty tables");
  std::string path;
  bool demo = false;
  init->add_flag("--demo", demo, "Fill the catalogue with the demo movies");
  init->add_option("DBFILE", path, "The catalogue file to create (must not exist)")->required();

  CLI11_PARSE(app, argc, argv);

  try {
    zelvo::CreateCatalogue(path);
    if (demo) zelvo::FillDemoCatalogue(path, zelvo::Date::Now());
  } catch (const zelvo::Failure& failure) {
    std::cerr << "zelvo-catalogue: " << failure.description() << "\n";
    return 1;
  }
  return 0;
}
