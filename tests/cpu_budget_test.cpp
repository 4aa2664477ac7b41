// The CPUs a cgroup v2 quota allows, from the text of cpu.max, and how the
// server's threads share the CPUs.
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

TEST(CpuBudgetTest, PageAndIoThreadsTogetherAreOnePerCpuUnlessSet) {
  const struct {
    unsigned cpus, pages_setting, io_setting;
    unsigned pages, io;
  } cases[] = {
      // {cpus, threads, io_threads} -> {page threads, I/O threads}
      {1, 0, 0, 2, 1},   {2, 0, 0, 2, 1},  {4, 0, 0, 3, 1},  {8, 0, 0, 6, 2},
      {15, 0, 0, 12, 3}, {16, 0, 0, 12, 4}, {8, 5, 0, 5, 2},  {8, 0, 6, 2, 6},
      {8, 0, 12, 2, 12}, {8, 20, 3, 20, 3},
  };
  for (const auto& c : cases) {
    const ThreadCounts counts = CountThreads(c.cpus, c.pages_setting, c.io_setting);
    EXPECT_EQ(counts.pages, c.pages) << c.cpus << " " << c.pages_setting << " " << c.io_setting;
    EXPECT_EQ(counts.io, c.io) << c.cpus << " " << c.pages_setting << " " << c.io_setting;
  }
}

}  // namespace
}  // namespace zelvo
