/*
 * Registers the add-movie subcommand, which turns its operands into assignments, dates the row if
 * needed, and inserts it under the next free number in one transaction. An unknown category brings
 * a warning on standard error but does not stop the insert.
 */
#include <iostream>
#include <memory>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/commands.h"
#include "values/date.h"

namespace zelvo {

void AddMovieCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "add-movie", "Add a movie (a row of table learning), numbered after the newest");
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command,
              "[DBFILE] TITLE CATEGORY [COLUMN=VALUE...]: any other column of learning, e.g. "
              "name=... canlook=1 movietype=rm (see docs/catalogue.md)");
  command->callback([line] {
    std::vector<std::string> words = line->Take(2, 64);
    // The two leading words become ordinary assignments, so they get the same checks as the rest
    // and land in row[0] and row[1].
    words[0] = "title=" + words[0];
    words[1] = "typeid=" + words[1];
    Assignments row = ParseAssignments(MovieTable(), words);
    bool dated = false;
    for (const auto& [column, value] : row) dated |= column->name == "dateandtime";
    // Appended at the end so that row[1] is still the category in the query below.
    if (!dated) row.emplace_back(MovieTable().Find("dateandtime"), Variant(Date::Now()));

    std::unique_ptr<DatabaseHandle> db = line->where.Open();
    CatalogueTransaction transaction(*db);
    if (db->Run("select type from type where type = ?", {row[1].second}).rows.empty()) {
      std::cerr << "zelvo-catalogue: warning: there is no category " << Shown(row[1].second)
                << " in table type; add it with add-category\n";
    }
    const int64_t number = NextNumber(*db, MovieTable());
    // Must come after the category check: putting the number in front moves the title to row[1].
    row.emplace(row.begin(), MovieTable().Find("articleid"), Variant(number));
    InsertNumberedRow(*db, MovieTable(), row);
    transaction.Commit();
    std::cout << "added movie " << number << ":";
    for (const auto& [column, value] : row) std::cout << " " << column->name << "=" << Shown(value);
    std::cout << "\n";
  });
}

}  // namespace zelvo
