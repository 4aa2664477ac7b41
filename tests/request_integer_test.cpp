// Request values read as movie and episode numbers.
#include "host/request_integer.h"

#include <gtest/gtest.h>

#include "values/failure.h"

namespace zelvo {
namespace {

TEST(RequestIntegerTest, AcceptsSignedDecimalIntegersWithBlanksAround) {
  const struct {
    Variant value;
    int32_t expected;
  } cases[] = {
      {"12", 12},
      {"  12\t ", 12},
      {"+12", 12},
      {"-12", -12},
      {"0012", 12},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"000000000000000000042", 42},
      {Variant(int64_t{7}), 7},
  };
  // The cases include both ends of the int32 range. Leading zeros do not count towards overflow:
  // the 21 digits ending in 42 still give 42.
  for (const auto& c : cases) {
    const auto parsed = RequestInteger(c.value);
    ASSERT_TRUE(parsed.has_value()) << c.value.text();
    EXPECT_EQ(*parsed, c.expected) << c.value.text();
  }
  // The digits come back in their shortest form, without blanks, plus sign or leading zeros.
  EXPECT_EQ(IntegerDigits(Variant(" +0012 ")), "12");
}

TEST(RequestIntegerTest, RejectsEverythingElse) {
  // 2147483648 and -2147483649 lie one past either end of the range. Blanks are refused inside a
  // number, and so are full-width digits.
  const Variant cases[] = {
      Variant(),  Variant::Null(), "",    "   ",         "+",          "-",
      "12a",      "a12",           "1.5", "12.",         "1e3",        "0x10",
      "- 12",     "1 2",           "１２", "2147483648", "-2147483649", "99999999999999999999",
      "12;drop",  Variant(1.5),
  };
  for (const Variant& value : cases) {
    EXPECT_FALSE(RequestInteger(value).has_value()) << (value.is_null() ? "Null" : value.text());
  }
  // Where RequestInteger returns no value, IntegerDigits throws.
  EXPECT_THROW(IntegerDigits(Variant("1 or 1=1")), Failure);
}

}  // namespace
}  // namespace zelvo
