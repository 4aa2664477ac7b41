// The HTTP date forms of Last-Modified and If-Modified-Since.
#include "server/http_date.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

constexpr std::time_t k1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

TEST(HttpDateTest, WritesThePreferredForm) {
  EXPECT_EQ(FormatHttpDate(k1994), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST(HttpDateTest, ReadsTheThreeForms) {
  EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), k1994);
  // The two-digit year 94 must come back as 1994, and the asctime form below has no zone yet is
  // still read as GMT.
  EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), k1994);
  EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), k1994);
  // The last second of a day just after a leap day, so a missed 29 February would give a result
  // 86400 too small.
  EXPECT_EQ(ParseHttpDate("Tue, 05 Mar 2024 23:59:59 GMT"), 1709683199);
}

TEST(HttpDateTest, RefusesAnythingElse) {
  // Most entries are one step from a valid form: no zone, a one-digit day, hour 25, a day February
  // lacks.
  for (const char* text :
       {"", "garbage", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 UTC",
        "Sun, 6 Nov 1994 08:49:37 GMT", "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 31 Feb 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 08:49:37 GMT trailing", "Sun Nov  6 08:49:37"}) {
    EXPECT_FALSE(ParseHttpDate(text).has_value()) << text;
  }
}

TEST(HttpDateTest, ReadsBackWhatItWrites) {
  // 4102444799 is the last second of 2099, beyond a signed 32-bit count.
  for (std::time_t t : {std::time_t(0), k1994, std::time_t(1700000000), std::time_t(4102444799)}) {
    EXPECT_EQ(ParseHttpDate(FormatHttpDate(t)), t);
  }
}

}  // namespace
}  // namespace zelvo
