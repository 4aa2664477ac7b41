#include "platform/catalogue_failures.h"

#include <atomic>

namespace zelvo {
namespace {

std::atomic<uint64_t> counts[2];

}  // namespace

void CountCatalogueFailure(CatalogueFailure kind) noexcept {
  counts[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
}

uint64_t CatalogueFailures(CatalogueFailure kind) noexcept {
  return counts[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

}  // namespace zelvo
