#include "schema/catalogue_indexes.h"

#include <map>

#include "values/utf8.h"

namespace zelvo {

namespace {

const std::vector<CatalogueIndex> kIndexes = {
    {"learning_typeid_articleid", "learning", {"typeid", "articleid"}},
    // allmovie.asp's every title, read from the index alone.
    {"learning_typeid_articleid_title", "learning", {"typeid", "articleid", "canlook", "title"}},
    // The hot lists, read from the index alone. They replace the indexes on
    // (typeid, hits) and (hits) of older catalogues, which a view would
    // change as well.
    {"learning_typeid_hits_title", "learning", {"typeid", "hits", "canlook", "title"},
     "learning_typeid_hits"},
    {"learning_hits_title", "learning", {"hits", "canlook", "title"}, "learning_hits"},
    {"learning_best_articleid", "learning", {"best", "articleid"}},
    {"learning_dateandtime", "learning", {"dateandtime"}},
    {"movieurl_nameid", "movieurl", {"nameid"}},
};

std::string ColumnList(const CatalogueIndex& index) {
  std::string list;
  for (const char* column : index.columns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// Whether `columns` begin with `leading`, names compared without regard to
// case: an index on `columns` serves every query of one on `leading`.
template <class Columns, class Leading>
bool LeadWith(const Columns& columns, const Leading& leading) {
  if (columns.size() < leading.size()) return false;
  for (size_t i = 0; i < leading.size(); ++i) {
    if (!EqualsIgnoreCase(columns[i], leading[i])) return false;
  }
  return true;
}

// The columns of each index of the SQLite catalogue, by table and index.
std::map<std::string, std::map<std::string, std::vector<std::string>>> PresentIndexes(
    DatabaseHandle& db) {
  std::map<std::string, std::map<std::string, std::vector<std::string>>> present;
  for (const char* table : {"learning", "movieurl"}) {
    const ResultSet columns = db.Run(
        "select il.name, ii.name from pragma_index_list(?) il, pragma_index_info(il.name) ii "
        "order by il.name, ii.seqno",
        {Variant(table)});
    for (const auto& row : columns.rows) {
      present[table][row[0].text()].push_back(row[1].text());
    }
  }
  return present;
}

}  // namespace

std::string CatalogueIndex::Describe() const {
  return std::string(table) + " (" + ColumnList(*this) + ")";
}

std::span<const CatalogueIndex> CatalogueIndexes() { return kIndexes; }

std::vector<CatalogueIndex> MissingIndexes(DatabaseHandle& db) {
  auto present = PresentIndexes(db);
  std::vector<CatalogueIndex> missing;
  for (const CatalogueIndex& index : kIndexes) {
    bool served = false;
    for (const auto& [name, columns] : present[index.table]) served = served || LeadWith(columns, index.columns);
    if (!served) missing.push_back(index);
  }
  return missing;
}

std::vector<CatalogueIndex> CreateMissingIndexes(DatabaseHandle& db, Backend backend) {
  const std::vector<CatalogueIndex> wanted =
      backend == Backend::kSqlite ? MissingIndexes(db)
                                  : std::vector<CatalogueIndex>(kIndexes.begin(), kIndexes.end());
  for (const CatalogueIndex& index : wanted) {
    db.Run(std::string("create index if not exists ") + index.name + " on " + index.table + " (" +
               ColumnList(index) + ")",
           {});
  }
  // SQLite plans with the statistics of ANALYZE where the catalogue has them,
  // and takes an index it has none of for a better one than it is: the
  // listings would read a whole category through a hot list's index.
  if (backend == Backend::kSqlite && !wanted.empty() &&
      !db.Run("select 1 from sqlite_master where name = 'sqlite_stat1'", {}).rows.empty()) {
    for (const CatalogueIndex& index : wanted) db.Run(std::string("analyze ") + index.name, {});
  }
  return wanted;
}

std::vector<std::string> DropReplacedIndexes(DatabaseHandle& db) {
  auto present = PresentIndexes(db);
  std::vector<std::string> dropped;
  for (const CatalogueIndex& index : kIndexes) {
    if (!index.replaces) continue;
    auto& indexes = present[index.table];
    const auto old = indexes.find(index.replaces);
    if (old == indexes.end() || !indexes.contains(index.name)) continue;
    // Only while the new one serves every query of the old one: its columns
    // lead the new one's.
    if (old->second.empty() || !LeadWith(index.columns, old->second)) continue;
    db.Run(std::string("drop index ") + index.replaces, {});
    dropped.push_back(index.replaces);
  }
  return dropped;
}

}  // namespace zelvo
