// The CPUs a cgroup v2 quota allows, from the text of cpu.max, and how the
// server's threads share the CPUs.
#include "server/cpu_budget.h"

#include <gtest/gtest.h>

#include <string>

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

// Pages that compute share the CPUs with the I/O threads, leaving one;
// pages that wait for a database server have a thread per CPU.
TEST(CpuBudgetTest, ComputingPagesAndIoThreadsLeaveOneCpuUnlessSet) {
  constexpr PageWork kComputes = PageWork::kComputes, kWaits = PageWork::kWaits;
  const struct {
    unsigned cpus;
    PageWork work;
    unsigned pages_setting, io_setting;
    unsigned pages, io;
  } cases[] = {
      // {cpus, work, threads, io_threads} -> {page threads, I/O threads}
      {1, kComputes, 0, 0, 2, 1},   {2, kComputes, 0, 0, 2, 1},  {4, kComputes, 0, 0, 2, 1},
      {5, kComputes, 0, 0, 3, 1},   {8, kComputes, 0, 0, 5, 2},  {15, kComputes, 0, 0, 11, 3},
      {16, kComputes, 0, 0, 11, 4},
      {8, kComputes, 5, 0, 5, 2},   {8, kComputes, 0, 6, 2, 6},  {8, kComputes, 0, 12, 2, 12},
      {8, kComputes, 20, 3, 20, 3}, {1, kWaits, 0, 0, 2, 1},     {15, kWaits, 0, 0, 15, 3},
      {8, kWaits, 0, 6, 8, 6},      {8, kWaits, 5, 0, 5, 2},
  };
  for (const auto& c : cases) {
    const ThreadCounts counts = CountThreads(c.cpus, c.work, c.pages_setting, c.io_setting);
    const std::string what = std::to_string(c.cpus) +
                             (c.work == kWaits ? " waits " : " computes ") +
                             std::to_string(c.pages_setting) + " " + std::to_string(c.io_setting);
    EXPECT_EQ(counts.pages, c.pages) << what;
    EXPECT_EQ(counts.io, c.io) << what;
  }
}

}  // namespace
}  // namespace zelvo
