// The catalogue database: tables learning (movies), type (categories),
// movieurl (episode addresses) and comeform (visitors' referrers), with the
// indexes the page queries need. Dates are stored as local time text
// "yyyy-mm-dd hh:mm:ss" in columns declared DATETIME.
#ifndef ZELVO_SCHEMA_CATALOGUE_SCHEMA_H_
#define ZELVO_SCHEMA_CATALOGUE_SCHEMA_H_

#include <string>

namespace zelvo {

// Creates a new SQLite catalogue file at path holding the empty tables.
// Throws Failure when path already exists or cannot be created; a file this
// call created is removed again when the tables cannot be made.
void CreateCatalogue(const std::string& path);

}  // namespace zelvo

#endif  // ZELVO_SCHEMA_CATALOGUE_SCHEMA_H_
