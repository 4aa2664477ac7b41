/*
 * Registers the add-episode subcommand, which ties a new address in movieurl to an existing movie.
 * Both operands are checked before the catalogue is opened; the movie lookup, the numbering and
 * the insert then run in one transaction.
 */
#include <iostream>
#include <memory>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/commands.h"

namespace zelvo {

void AddEpisodeCommand(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("add-episode", "Add a playable address to a movie (a row of movieurl)");
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command, "[DBFILE] MOVIE URL");
  command->callback([line] {
    const std::vector<std::string> words = line->Take(2, 2);
    const int64_t movie = MovieNumber(words[0]);
    const CatalogueTable& table = *FindCatalogueTable("movieurl");
    Assignments row = ParseAssignments(table, {"url=" + words[1]});
    std::unique_ptr<DatabaseHandle> db = line->where.Open();
    CatalogueTransaction transaction(*db);
    // Throws when the movie does not exist, so no episode is added without one. The fields are
    // kept for the closing message, where found[1] is the second column of MovieTable and depends
    // on that order.
    const std::vector<Variant> found = LoadMovie(*db, movie);
    const int64_t number = NextNumber(*db, table);
    // The movie number is stored as text here, 12 as "12", while the row's own ID stays an
    // integer.
    row.emplace(row.begin(), table.Find("nameid"), Variant(std::to_string(movie)));
    row.emplace(row.begin(), table.Find("ID"), Variant(number));
    InsertNumberedRow(*db, table, row);
    transaction.Commit();
    std::cout << "added episode " << number << " to movie " << movie << " (" << found[1].text()
              << "): " << words[1] << "\n";
  });
}

}  // namespace zelvo
