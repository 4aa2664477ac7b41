/*
 * Runs one small query on a newly opened catalogue and turns the outcome into text: empty for
 * success, otherwise the exception's message with the password masked.
 */
#include "dispatch/catalogue_probe.h"

#include "platform/database.h"

namespace zelvo {

std::string ProbeCatalogue(const Settings& settings) {
  std::string why;
  try {
    OpenDatabase(settings.backend, CatalogueConnectionString(settings.component))
        ->Run("select top 1 articleid from learning", {});
    return {};
  } catch (const std::exception& e) {  // a Failure from the driver, or out of memory
    why = e.what();
  }
  // An empty password would match everywhere and the loop would never end.
  if (const std::string& pwd = settings.component.sqlpwd; !pwd.empty()) {
    for (size_t at; (at = why.find(pwd)) != std::string::npos;) why.replace(at, pwd.size(), "***");
  }
  return why.empty() ? "the catalogue did not answer" : why;
}

}  // namespace zelvo
