/*
 * Keeps one process-wide counter per failure kind, indexed by the enum's value, so a new kind
 * needs a larger array.
 */
#include "platform/catalogue_failures.h"

#include <atomic>
#include <chrono>
#include <string>

#include "platform/stderr_report.h"

namespace zelvo {
namespace {

std::atomic<uint64_t> counts[2];

}  // namespace

void CountCatalogueFailure(CatalogueFailure kind) noexcept {
  // Relaxed order is enough, since each count stands alone and orders no other memory.
  counts[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
}

void CountStatementFailure(std::string_view what) noexcept {
  // Counted before the report, so a failure while reporting loses no count.
  CountCatalogueFailure(CatalogueFailure::kQuery);
  try {
    ReportAtMostEvery("catalogue-statement", std::chrono::seconds(10),
                      "a catalogue statement failed: " + std::string(what));
  } catch (...) {
    // Reporting must not fail what it reports on.
  }
}

uint64_t CatalogueFailures(CatalogueFailure kind) noexcept {
  return counts[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

}  // namespace zelvo
