/*
 * Deletes a movie's row from learning and its rows from movieurl inside one CatalogueTransaction,
 * then prints what went. The movie is loaded and its episodes are counted before the deletes,
 * because the final message needs both.
 */
#include <iostream>
#include <memory>

#include "tools/catalogue/catalogue_edits.h"
#include "tools/catalogue/catalogue_operands.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/commands.h"

namespace zelvo {

void AddRemoveMovieCommand(CLI::App& app) {
  CLI::App* command =
      app.add_subcommand("remove-movie", "Remove a movie and its episodes, in one transaction");
  auto line = std::make_shared<CatalogueOperands>();
  line->AddTo(*command, "[DBFILE] ID");
  command->callback([line] {
    const int64_t movie = MovieNumber(line->Take(1, 1)[0]);
    std::unique_ptr<DatabaseHandle> db = line->where.Open();
    CatalogueTransaction transaction(*db);
    const std::vector<Variant> found = LoadMovie(*db, movie);
    // movieurl.nameid is matched with the number as text, learning.articleid with the integer,
    // hence the two forms of one ID.
    const Variant nameid(std::to_string(movie));
    const size_t episodes =
        db->Run("select ID from movieurl where nameid = ?", {nameid}).rows.size();
    db->Run("delete from movieurl where nameid = ?", {nameid});
    db->Run("delete from learning where articleid = ?", {Variant(movie)});
    // The message follows the commit, so a delete that throws reports no removal.
    transaction.Commit();
    std::cout << "removed movie " << movie << " (" << found[1].text() << ") and its " << episodes
              << (episodes == 1 ? " episode" : " episodes") << "\n";
  });
}

}  // namespace zelvo
