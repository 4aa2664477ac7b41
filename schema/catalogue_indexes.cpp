#include "schema/catalogue_indexes.h"

#include <map>

#include "values/utf8.h"

namespace zelvo {

namespace {

const std::vector<CatalogueIndex> kIndexes = {
    {"learning_typeid_articleid", "learning", {"typeid", "articleid"}},
    // allmovie.asp's every title, read from the index alone.
    {"learning_typeid_articleid_title", "learning", {"typeid", "articleid", "canlook", "title"}},
    {"learning_typeid_hits", "learning", {"typeid", "hits"}},
    {"learning_hits", "learning", {"hits"}},
    {"learning_best_articleid", "learning", {"best", "articleid"}},
    {"learning_dateandtime", "learning", {"dateandtime"}},
    {"movieurl_nameid", "movieurl", {"nameid"}},
};

std::string ColumnList(const CatalogueIndex& index) {
  std::string list;
  for (const char* column : index.columns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// Whether an index with these columns serves the listed one.
bool Serves(const std::vector<std::string>& columns, const CatalogueIndex& wanted) {
  if (columns.size() < wanted.columns.size()) return false;
  for (size_t i = 0; i < wanted.columns.size(); ++i) {
    if (!EqualsIgnoreCase(columns[i], wanted.columns[i])) return false;
  }
  return true;
}

}  // namespace

std::string CatalogueIndex::Describe() const {
  return std::string(table) + " (" + ColumnList(*this) + ")";
}

std::span<const CatalogueIndex> CatalogueIndexes() { return kIndexes; }

std::vector<CatalogueIndex> MissingIndexes(DatabaseHandle& db) {
  std::map<std::string, std::map<std::string, std::vector<std::string>>> present;  // table, index
  for (const char* table : {"learning", "movieurl"}) {
    const ResultSet columns = db.Run(
        "select il.name, ii.name from pragma_index_list(?) il, pragma_index_info(il.name) ii "
        "order by il.name, ii.seqno",
        {Variant(table)});
    for (const auto& row : columns.rows) {
      present[table][row[0].text()].push_back(row[1].text());
    }
  }
  std::vector<CatalogueIndex> missing;
  for (const CatalogueIndex& index : kIndexes) {
    bool served = false;
    for (const auto& [name, columns] : present[index.table]) served = served || Serves(columns, index);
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
  return wanted;
}

}  // namespace zelvo
