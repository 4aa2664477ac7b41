// A demo catalogue that looks like the site's real one: ten categories,
// 300 movies with Chinese titles, actors, descriptions and posters, and
// their episode addresses. The content is fixed; only the dates move with
// `today` (the newest movies are dated today, the rest over the months
// before), so the same day always gives the same catalogue.
#ifndef ZELVO_SCHEMA_DEMO_CATALOGUE_H_
#define ZELVO_SCHEMA_DEMO_CATALOGUE_H_

#include <string>

#include "platform/database.h"
#include "values/date.h"

namespace zelvo {

inline constexpr int kDemoMovieCount = 300;

// Fills the empty catalogue behind db (its tables made by CreateCatalogue or
// CreateCatalogueTables), all or nothing. Throws Failure when the database
// refuses a row.
void FillDemoCatalogue(DatabaseHandle& db, const Date& today);

// The same on the SQLite catalogue file at path.
void FillDemoCatalogue(const std::string& path, const Date& today);

}  // namespace zelvo

#endif  // ZELVO_SCHEMA_DEMO_CATALOGUE_H_
