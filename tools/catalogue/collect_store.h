// The catalogue side of collecting. Two tables of collect's own, made when
// missing, sit beside the pages' tables:
//   collect_origin   (source, vod_id) -> articleid: the movie an item of a
//                    source became, so collecting it again updates that
//                    movie instead of adding another
//   collect_progress source -> the last page of an unfinished run written,
//                    where --resume goes on
// A page of items is written in one transaction, its progress with it, so
// a run that stops anywhere leaves whole pages and a progress that matches
// them. A dry run writes the same way and rolls every page back.
//
// What collecting sets in `learning`: title, typeid, name, where, content,
// dateandtime, onlinelook 1, and domurl when it keeps posters; the movie's
// `movieurl` rows are replaced by the episodes. What the operator sets
// (hits, canlook, best, howlong, softlevel, movietype, and domurl when
// collect keeps no posters) is never written once the movie exists.
#ifndef ZELVO_TOOLS_CATALOGUE_COLLECT_STORE_H_
#define ZELVO_TOOLS_CATALOGUE_COLLECT_STORE_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/database.h"
#include "tools/catalogue/catalogue_transaction.h"
#include "tools/catalogue/collect_item.h"

namespace zelvo {

class CollectStore {
 public:
  CollectStore(DatabaseHandle& db, bool dry_run);
  CollectStore(const CollectStore&) = delete;
  CollectStore& operator=(const CollectStore&) = delete;

  // The catalogue's category names, in the table's order.
  std::vector<std::string> Categories();

  // The last page written by an unfinished run of source, if any.
  std::optional<int> ResumePage(const std::string& source);

  enum class Outcome {
    kNew,      // a movie was added
    kUpdated,  // the movie collected before was updated
    kRemoved,  // the movie collected before is no longer in the catalogue
  };

  // One page of source: BeginPage, Write for each item, EndPage.
  void BeginPage(const std::string& source);
  // domurl: the poster's path in the site, or nullopt to leave it as it is.
  Outcome Write(const std::string& source, const CollectedMovie& movie, const std::string& category,
                const std::optional<std::string>& domurl);
  // last: the run is complete, so no progress is kept.
  void EndPage(const std::string& source, int page, bool last);

 private:
  void CreateOwnTables();
  // Commits the page, or rolls it back in a dry run.
  void FinishPage();
  int AddMovieRow(const std::string& source, const CollectedMovie& movie);

  DatabaseHandle& db_;
  bool dry_run_;
  std::optional<CatalogueTransaction> page_;  // a page left open by a failure rolls back
};

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_COLLECT_STORE_H_
