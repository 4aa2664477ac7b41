// The `page` item of the paged listings read as a page number.
#include <gtest/gtest.h>

#include "listing/page_number.h"

namespace zelvo {
namespace {

// A missing item reads as the number 1, which differs from an item that is present but unreadable:
// that gives an empty value, as the last test shows.
TEST(PageNumberTest, AbsentItemIsPageOne) {
  EXPECT_EQ(ReadPageNumber(Variant()).kind(), Variant::Kind::kInteger);
  EXPECT_EQ(ReadPageNumber(Variant()).integer_value(), 1);
}

TEST(PageNumberTest, DecimalTextRoundsHalfToEvenWithinSixteenBits) {
  struct Case {
    const char* text;
    int64_t page;
  };
  // Rounding comes before the range check: 32767.4 becomes 32767 and fits, and -32768.5 goes to
  // the even -32768 and fits. Just past a tie, 2.5000001 rounds up to 3.
  const Case cases[] = {
      {"3", 3},           {"  7 ", 7},        {"+4", 4},         {"-3", -3},
      {"0", 0},           {"2.5", 2},         {"3.5", 4},        {"2.4999", 2},
      {"2.5000001", 3},   {"-2.5", -2},       {"-3.5", -4},      {".5", 0},
      {"1.", 1},          {"0007", 7},        {"32767", 32767},  {"-32768", -32768},
      {"32767.4", 32767}, {"-32768.5", -32768},
  };
  for (const Case& c : cases) {
    const Variant v = ReadPageNumber(Variant(c.text));
    ASSERT_EQ(v.kind(), Variant::Kind::kInteger) << c.text;
    EXPECT_EQ(v.integer_value(), c.page) << c.text;
  }
}

TEST(PageNumberTest, AnythingElseIsEmpty) {
  // Only spaces are trimmed, so a tab on either side spoils the number. 32767.5 rounds to 32768,
  // one too many for sixteen bits.
  for (const char* text : {"", "   ", "abc", "2a", "1e2", "0x10", "&H10", "1,5", "--1", "+",
                           ".", "1.2.3", "32768", "-32769", "32767.5", "99999999999999999999",
                           "\t3", "3\t", "２"}) {
    EXPECT_TRUE(ReadPageNumber(Variant(text)).is_empty()) << "[" << text << "]";
  }
}

}  // namespace
}  // namespace zelvo
