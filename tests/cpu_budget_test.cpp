// The CPUs a cgroup v2 quota allows, from the text of cpu.max.
#include "server/cpu_budget.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(CpuBudgetTest, QuotaIsRoundedUpAndAbsentWhenUnlimitedOrMalformed) {
  const struct {
    const char* text;
    std::optional<unsigned> cpus;
  } cases[] = {
      {"200000 100000\n", 2u}, {"150000 100000", 2u}, {"50000 100000", 1u},
      {"max 100000\n", std::nullopt}, {"", std::nullopt}, {"100000", std::nullopt},
      {"-1 100000", std::nullopt}, {"100000 0", std::nullopt}, {"1e5 100000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CpusOfQuota(c.text), c.cpus) << c.text;
  EXPECT_GE(UsableCpus(), 1u);
}

}  // namespace
}  // namespace zelvo
