// zelvo-catalogue: creates and tends catalogue databases. Each sub-command
// lives in tools/catalogue/ (see commands.h).
#include <CLI/CLI.hpp>
#include <iostream>

#include "host/settings.h"
#include "tools/catalogue/commands.h"
#include "values/failure.h"

// Registers the sub-commands, then lets parse run the chosen one and turns exceptions into exit
// codes.
int main(int argc, char** argv) {
  CLI::App app{"Creates and tends catalogue databases for the movie site.", "zelvo-catalogue"};
  app.set_version_flag("--version", "zelvo-catalogue " ZELVO_VERSION);
  // Exactly one sub-command must be given.
  app.require_subcommand(1);
  zelvo::AddInitCommand(app);
  zelvo::AddCopyCommand(app);
  zelvo::AddCollectCommand(app);
  zelvo::AddImportCommand(app);
  zelvo::AddExportCommand(app);
  zelvo::AddCheckCommand(app);
  zelvo::AddCategoryCommand(app);
  zelvo::AddMovieCommand(app);
  zelvo::AddEpisodeCommand(app);
  zelvo::AddSetMovieCommand(app);
  zelvo::AddVisibilityCommands(app);
  zelvo::AddRemoveMovieCommand(app);
  zelvo::AddIndexCommand(app);

  try {
    // The callbacks run inside parse, so errors thrown by a command arrive at the handlers below.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests also arrive as ParseError; exit prints their text and returns 0
    // for them.
    return app.exit(e);
  } catch (const zelvo::SettingsError& e) {
    std::cerr << "zelvo-catalogue: " << e.what() << "\n";
    // Settings errors have their own exit code, so their handler must precede the one for
    // std::exception.
    return zelvo::kConfigurationErrorExit;
  } catch (const zelvo::Failure& failure) {
    std::cerr << "zelvo-catalogue: " << failure.description() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "zelvo-catalogue: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
