// The indexes the page queries need, and which of them a catalogue lacks.
// Without them the listings, hot lists and the today counter read whole
// tables; with them a page reads about as many rows as it shows.
#ifndef ZELVO_SCHEMA_CATALOGUE_INDEXES_H_
#define ZELVO_SCHEMA_CATALOGUE_INDEXES_H_

#include <span>
#include <string>
#include <vector>

#include "platform/data_source.h"
#include "platform/database.h"

namespace zelvo {

struct CatalogueIndex {
  const char* name;
  const char* table;
  std::vector<const char*> columns;
  // The index of catalogues made before this one that it replaces: its
  // leading columns are that one's, and a view would change both.
  const char* replaces = nullptr;

  // "learning (typeid, articleid)".
  std::string Describe() const;
};

std::span<const CatalogueIndex> CatalogueIndexes();

// The indexes of the list that the SQLite catalogue behind db lacks. An
// index of any name counts when its leading columns are the listed ones, in
// order. Throws Failure when the catalogue cannot be read.
std::vector<CatalogueIndex> MissingIndexes(DatabaseHandle& db);

// Makes the indexes the catalogue lacks and returns them: on SQLite those
// MissingIndexes names, analysed when the catalogue holds statistics of
// ANALYZE; on another backend every listed index not there by its name
// ("create index if not exists"). Throws Failure when one cannot be made.
std::vector<CatalogueIndex> CreateMissingIndexes(DatabaseHandle& db, Backend backend);

// On the SQLite catalogue behind db, drops each index that a listed one
// replaces, once the listed one is there and while the old one's columns
// still lead it; returns the names dropped. Throws Failure when the
// catalogue cannot be read or changed.
std::vector<std::string> DropReplacedIndexes(DatabaseHandle& db);

}  // namespace zelvo

#endif  // ZELVO_SCHEMA_CATALOGUE_INDEXES_H_
