// The check at start that the catalogue has the indexes its pages need
// (SQLite catalogues; another backend's indexes are its administrator's).
#ifndef ZELVO_DISPATCH_INDEX_CHECK_H_
#define ZELVO_DISPATCH_INDEX_CHECK_H_

#include <string>
#include <vector>

#include "host/settings.h"

namespace zelvo {

// One warning per missing index, naming it and the zelvo-catalogue command
// that makes it; none when every index is there, when the backend is not
// SQLite, or when the catalogue cannot be read (the pages then say so).
// Reading the catalogue does not change it.
std::vector<std::string> MissingIndexWarnings(const Settings& settings);

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_INDEX_CHECK_H_
