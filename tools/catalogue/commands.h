// The sub-commands of zelvo-catalogue. Each Add*Command registers one
// sub-command on app, with its options and the callback that carries it out;
// a callback reports failure by throwing (Failure, SettingsError or
// std::runtime_error), which zelvo-catalogue prints and turns into exit 1.
#ifndef ZELVO_TOOLS_CATALOGUE_COMMANDS_H_
#define ZELVO_TOOLS_CATALOGUE_COMMANDS_H_

#include <CLI/CLI.hpp>

namespace zelvo {

// init [--demo] (DBFILE | --config FILE): a new catalogue with the empty
// tables, optionally the demo movies.
void AddInitCommand(CLI::App& app);

// copy --from A --to B [--replace]: every row of every table from one
// catalogue into another, on any backends.
void AddCopyCommand(CLI::App& app);

// collect CATALOGUE --source NAME=URL ...: movies and their episodes from
// the collection interfaces of video resource sites.
void AddCollectCommand(CLI::App& app);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_COMMANDS_H_
