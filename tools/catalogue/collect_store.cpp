#include "tools/catalogue/collect_store.h"

#include <unistd.h>

#include <random>

#include "platform/data_failures.h"
#include "values/failure.h"

namespace zelvo {

namespace {

// varchar keys: a text column cannot be a key on every database.
constexpr const char* kCreateOrigin =
    "create table if not exists collect_origin (source varchar(64) not null, "
    "vod_id varchar(64) not null, articleid integer not null, primary key (source, vod_id))";
constexpr const char* kCreateProgress =
    "create table if not exists collect_progress (source varchar(64) not null primary key, "
    "page integer not null)";

int64_t FirstInteger(const ResultSet& result) {
  if (result.rows.empty() || result.rows[0].empty()) {
    throw Failure(kStatementFailed, "the catalogue gave no row where one was expected");
  }
  return result.rows[0][0].whole();
}

// A category name no movie has, for the moment between adding a row and
// finding the number the catalogue handed out for it; the index on
// (typeid, articleid) finds it at once.
std::string PlaceholderCategory(const std::string& source, const std::string& vod_id) {
  static std::mt19937_64 random{std::random_device{}()};
  return "\x01collect " + source + " " + vod_id + " " + std::to_string(::getpid()) + " " +
         std::to_string(random());
}

}  // namespace

CollectStore::CollectStore(DatabaseHandle& db, bool dry_run) : db_(db), dry_run_(dry_run) {
  // A real run makes its tables once; a dry run in each page, rolled back.
  if (!dry_run_) {
    CatalogueTransaction transaction(db_);
    CreateOwnTables();
    transaction.Commit();
  }
}

void CollectStore::CreateOwnTables() {
  db_.Run(kCreateOrigin, {});
  db_.Run(kCreateProgress, {});
}

std::vector<std::string> CollectStore::Categories() {
  std::vector<std::string> names;
  for (const auto& row : db_.Run("select type from type", {}).rows)
    names.push_back(row.at(0).text());
  return names;
}

std::optional<int> CollectStore::ResumePage(const std::string& source) {
  BeginPage(source);
  const ResultSet result = db_.Run("select page from collect_progress where source=?", {source});
  FinishPage();
  if (result.rows.empty()) return std::nullopt;
  return static_cast<int>(FirstInteger(result));
}

void CollectStore::BeginPage(const std::string& source) {
  page_.emplace(db_);
  if (dry_run_) CreateOwnTables();
  // A write first: on SQLite the page takes the write lock here, before it
  // reads, so a page the site writes meanwhile cannot make it stale.
  db_.Run("update collect_progress set page=page where source=?", {source});
}

void CollectStore::EndPage(const std::string& source, int page, bool last) {
  db_.Run("delete from collect_progress where source=?", {source});
  if (!last) db_.Run("insert into collect_progress (source, page) values (?, ?)", {source, page});
  FinishPage();
}

void CollectStore::FinishPage() {
  if (!dry_run_) page_->Commit();
  page_.reset();
}

int CollectStore::AddMovieRow(const std::string& source, const CollectedMovie& movie) {
  const std::string placeholder = PlaceholderCategory(source, movie.vod_id);
  db_.Run("insert into learning (title, typeid, onlinelook) values (?, ?, 1)",
          {movie.title, placeholder});
  const int articleid = static_cast<int>(
      FirstInteger(db_.Run("select articleid from learning where typeid=?", {placeholder})));
  db_.Run("insert into collect_origin (source, vod_id, articleid) values (?, ?, ?)",
          {source, movie.vod_id, articleid});
  return articleid;
}

CollectStore::Outcome CollectStore::Write(const std::string& source, const CollectedMovie& movie,
                                          const std::string& category,
                                          const std::optional<std::string>& domurl) {
  Outcome outcome = Outcome::kUpdated;
  int articleid;
  const ResultSet known = db_.Run(
      "select articleid from collect_origin where source=? and vod_id=?", {source, movie.vod_id});
  if (known.rows.empty()) {
    articleid = AddMovieRow(source, movie);
    outcome = Outcome::kNew;
  } else {
    articleid = static_cast<int>(FirstInteger(known));
    // Removed by the operator: it stays removed.
    if (FirstInteger(db_.Run("select count(*) from learning where articleid=?", {articleid})) ==
        0) {
      return Outcome::kRemoved;
    }
  }

  std::vector<Variant> values;
  for (const std::string* text :
       {&movie.title, &category, &movie.actors, &movie.area, &movie.content}) {
    values.emplace_back(*text);
  }
  values.emplace_back(movie.time);
  if (domurl) values.push_back(*domurl);
  values.push_back(articleid);
  db_.Run(domurl ? "update learning set title=?, typeid=?, name=?, \"where\"=?, content=?, "
                   "dateandtime=?, onlinelook=1, domurl=? where articleid=?"
                 : "update learning set title=?, typeid=?, name=?, \"where\"=?, content=?, "
                   "dateandtime=?, onlinelook=1 where articleid=?",
          values);
  const std::string nameid = std::to_string(articleid);
  db_.Run("delete from movieurl where nameid=?", {nameid});
  for (const std::string& address : movie.episodes) {
    db_.Run("insert into movieurl (nameid, url) values (?, ?)", {nameid, address});
  }
  return outcome;
}

}  // namespace zelvo
