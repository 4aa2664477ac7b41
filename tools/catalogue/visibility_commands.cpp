/*
 * Hides a movie or shows it again by setting its canlook column through SetMovie, as the general
 * column edit does. Operands and level are held by shared pointers because the callbacks run
 * during parsing, after this function has returned.
 */
#include <memory>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/commands.h"

namespace zelvo {

void AddVisibilityCommands(CLI::App& app) {
  CLI::App* hide = app.add_subcommand(
      "hide", "Keep a movie out of the listings and hot lists (viewing level canlook 3)");
  auto hidden = std::make_shared<CatalogueOperands>();
  hidden->AddTo(*hide, "[DBFILE] ID");
  hide->callback([hidden] {
    const int64_t movie = MovieNumber(hidden->Take(1, 1)[0]);
    SetMovie(hidden->where, movie, ParseAssignments(MovieTable(), {"canlook=3"}));
  });

  CLI::App* show = app.add_subcommand("show", "Show a hidden movie again (canlook --level)");
  auto shown = std::make_shared<CatalogueOperands>();
  // The option writes into this integer while parsing; without --level it stays 0, so show sets
  // canlook=0.
  auto level = std::make_shared<int>(0);
  shown->AddTo(*show, "[DBFILE] ID");
  show->add_option("--level", *level, "0 (free, the default) or 1 (ordinary)")
      ->check(CLI::IsMember({0, 1}));
  show->callback([shown, level] {
    const int64_t movie = MovieNumber(shown->Take(1, 1)[0]);
    SetMovie(shown->where, movie,
             ParseAssignments(MovieTable(), {"canlook=" + std::to_string(*level)}));
  });
}

}  // namespace zelvo
