// Counts of the catalogue failures the pages meet, by kind, for the
// server's metrics: most of them are absorbed by the pages' error handling
// and would otherwise be seen only as shorter pages. Thread-safe.
#ifndef ZELVO_PLATFORM_CATALOGUE_FAILURES_H_
#define ZELVO_PLATFORM_CATALOGUE_FAILURES_H_

#include <cstdint>
#include <string_view>

namespace zelvo {

enum class CatalogueFailure {
  kConnect,  // a handle could not be opened
  kQuery,    // a statement failed
};

void CountCatalogueFailure(CatalogueFailure kind) noexcept;
// Counts a failed statement (kQuery) and reports it on standard error, at
// most every few seconds: what failed, as the failure says.
void CountStatementFailure(std::string_view what) noexcept;
uint64_t CatalogueFailures(CatalogueFailure kind) noexcept;

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_CATALOGUE_FAILURES_H_
