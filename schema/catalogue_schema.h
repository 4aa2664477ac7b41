// The catalogue database: tables learning (movies), type (categories),
// movieurl (episode addresses) and comeform (visitors' referrers), with the
// indexes the page queries need, made from the backend's schema script
// (schema/catalogue_ddl.h).
#ifndef ZELVO_SCHEMA_CATALOGUE_SCHEMA_H_
#define ZELVO_SCHEMA_CATALOGUE_SCHEMA_H_

#include <string>

#include "platform/database.h"

namespace zelvo {

// The tables in the order that a whole catalogue is written and read.
inline constexpr const char* kCatalogueTables[] = {"type", "learning", "movieurl", "comeform"};

// Creates a new SQLite catalogue file at path holding the empty tables, in
// WAL journal mode. Throws Failure when path already exists or cannot be
// created; a file this call created is removed again when the tables cannot
// be made.
void CreateCatalogue(const std::string& path);

// True when the database behind db has the catalogue's tables.
bool HasCatalogueTables(DatabaseHandle& db);

// Creates the empty tables in the database behind db, all or none. Throws
// Failure when the database already has them or refuses one.
void CreateCatalogueTables(DatabaseHandle& db);

}  // namespace zelvo

#endif  // ZELVO_SCHEMA_CATALOGUE_SCHEMA_H_
