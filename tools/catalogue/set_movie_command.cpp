/*
 * Changes chosen columns of one movie and prints the old and new value of each. The command splits
 * its words into an ID and assignments and hands them to SetMovie, which other commands can call
 * directly. SetMovie loads the old row inside the transaction, before the update, so that the
 * report can show it.
 */
#include <iostream>
#include <memory>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/commands.h"

namespace zelvo {

void SetMovie(const CatalogueLocation& where, int64_t movie, const Assignments& changes) {
  std::unique_ptr<DatabaseHandle> db = where.Open();
  CatalogueTransaction transaction(*db);
  const std::vector<Variant> before = LoadMovie(*db, movie);
  std::string sets;
  std::vector<Variant> values;
  for (const auto& [column, value] : changes) {
    // Two changes give "a = ?, b = ?"; values gets its entries in the same order, with the movie
    // number last for the where clause.
    sets += (sets.empty() ? "" : ", ") + QuotedColumn(column->name) + " = ?";
    values.push_back(value);
  }
  values.emplace_back(movie);
  db->Run("update learning set " + sets + " where articleid = ?", values);
  transaction.Commit();
  const auto columns = MovieTable().columns;
  for (const auto& [column, value] : changes) {
    // The column's index comes from pointer subtraction, so changes must point into MovieTable()'s
    // own columns, and before must follow their order.
    const size_t at = static_cast<size_t>(column - columns.data());
    std::cout << "movie " << movie << ": " << column->name << " " << Shown(before[at]) << " -> "
              << Shown(value) << "\n";
  }
}

void AddSetMovieCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand("set-movie", "Change columns of one movie");
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command, "[DBFILE] ID COLUMN=VALUE...");
  command->callback([line] {
    std::vector<std::string> words = line->Take(2, 64);
    const int64_t movie = MovieNumber(words[0]);
    words.erase(words.begin());
    SetMovie(line->where, movie, ParseAssignments(MovieTable(), words));
  });
}

}  // namespace zelvo
