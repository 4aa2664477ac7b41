// The server's own log: whole lines with time and program, and failures of
// one kind held to one line per interval with a count of those left out.
#include "platform/server_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

TEST(ServerLogTest, EventsAreWholeLinesWithTimeAndProgram) {
  std::vector<std::string> lines;
  ServerLog log([&](std::string_view line) { lines.emplace_back(line); }, 1h);
  log.SetProgram("zelvo-serve");
  log.WriteEvent("reloaded the configuration");
  log.WriteEvent("reloaded the configuration");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d zelvo-serve: reloaded the configuration\n)")))
      << lines[0];
}

TEST(ServerLogTest, FailuresOfOneKindAreLimitedAndCounted) {
  std::vector<std::string> lines;
  ServerLog log([&](std::string_view line) { lines.emplace_back(line); }, 200ms);
  EXPECT_TRUE(log.WriteLimited("catalogue", "catalogue down"));
  EXPECT_FALSE(log.WriteLimited("catalogue", "catalogue down"));
  EXPECT_FALSE(log.WriteLimited("catalogue", "catalogue down"));
  EXPECT_TRUE(log.WriteLimited("access-log", "disk full"));  // another kind is not held back
  std::this_thread::sleep_for(250ms);
  EXPECT_TRUE(log.WriteLimited("catalogue", "catalogue down"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].find("left out"), std::string::npos);
  EXPECT_NE(lines[2].find("catalogue down (2 more like it left out)"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace zelvo
