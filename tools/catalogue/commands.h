// The sub-commands of zelvo-catalogue. Each Add*Command registers one
// sub-command on app, with its options and the callback that carries it out;
// a callback reports failure by throwing (Failure, SettingsError or
// std::runtime_error), which zelvo-catalogue prints and turns into exit 1.
#ifndef ZELVO_TOOLS_CATALOGUE_COMMANDS_H_
#define ZELVO_TOOLS_CATALOGUE_COMMANDS_H_

#include <CLI/CLI.hpp>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_location.h"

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

// import CATALOGUE IN: rows of CSV or JSON Lines table files, all or nothing.
void AddImportCommand(CLI::App& app);

// export CATALOGUE OUT [--format csv|jsonl]: what import reads back.
void AddExportCommand(CLI::App& app);

// check CATALOGUE: what the pages would show wrongly or slowly; exit 1 when
// anything is found.
void AddCheckCommand(CLI::App& app);

// add-category, add-movie, add-episode: one new row each.
void AddCategoryCommand(CLI::App& app);
void AddMovieCommand(CLI::App& app);
void AddEpisodeCommand(CLI::App& app);

// set-movie CATALOGUE ID COLUMN=VALUE...
void AddSetMovieCommand(CLI::App& app);

// What set-movie does (and hide and show): sets the columns of one movie in
// a transaction and prints each change, old and new.
void SetMovie(const CatalogueLocation& where, int64_t movie, const Assignments& changes);

// hide / show CATALOGUE ID: the viewing level 3 that keeps a movie out of
// the listings, and back.
void AddVisibilityCommands(CLI::App& app);

// remove-movie CATALOGUE ID: the movie and its episodes.
void AddRemoveMovieCommand(CLI::App& app);

// index (DBFILE | --config FILE): makes the indexes the pages' queries
// need where the catalogue lacks them, and names each one it made.
void AddIndexCommand(CLI::App& app);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_COMMANDS_H_
