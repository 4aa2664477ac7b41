// What the one-row commands of zelvo-catalogue (add-*, set-movie, hide,
// show, remove-movie) share: COLUMN=VALUE assignments checked against a
// table, a movie looked up by number, the next free number of a table.
#ifndef ZELVO_TOOLS_CATALOGUE_CATALOGUE_EDITS_H_
#define ZELVO_TOOLS_CATALOGUE_CATALOGUE_EDITS_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/database.h"
#include "tools/catalogue/catalogue_tables.h"

namespace zelvo {

using Assignments = std::vector<std::pair<const CatalogueColumn*, Variant>>;

// "title=...", each checked like an imported field; throws
// std::runtime_error naming every bad one.
Assignments ParseAssignments(const CatalogueTable& table, const std::vector<std::string>& words);

// A movie number given on the command line; throws std::runtime_error.
int64_t MovieNumber(const std::string& word);

// The movie's fields, the table's columns in order; throws
// std::runtime_error when there is no such movie.
std::vector<Variant> LoadMovie(DatabaseHandle& db, int64_t articleid);

// One more than the largest number of table's key column (1 when empty).
int64_t NextNumber(DatabaseHandle& db, const CatalogueTable& table);

// Inserts one row of the assignments into table. A row that carries its
// own number goes inside a NumberedRows of the table (schema/numbered_rows.h);
// InsertNumberedRow is one row with its own.
void InsertRow(DatabaseHandle& db, const CatalogueTable& table, const Assignments& row);
void InsertNumberedRow(DatabaseHandle& db, const CatalogueTable& table, const Assignments& row);

// A value as the change reports show it: text quoted, Null as NULL.
std::string Shown(const Variant& value);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_CATALOGUE_EDITS_H_
