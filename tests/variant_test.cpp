// The value model the pages rely on, as one table of cases.
#include "values/variant.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelvo {
namespace {

// How a result prints: "Null", "Empty", or the kind and text.
std::string Show(const Variant& v) {
  // The prefix keeps kinds apart that share a text, such as "int 3" and "text 3". An object is
  // named without calling text(), which fails for Nothing().
  switch (v.kind()) {
    case Variant::Kind::kNull: return "Null";
    case Variant::Kind::kEmpty: return "Empty";
    case Variant::Kind::kBoolean: return v.bool_value() ? "true" : "false";
    case Variant::Kind::kInteger: return "int " + v.text();
    case Variant::Kind::kDouble: return "dbl " + v.text();
    case Variant::Kind::kText: return "text " + v.text();
    case Variant::Kind::kDate: return "date " + v.text();
    case Variant::Kind::kObject: return "object";
  }
  return "?";
}

// The expression is stored as a function so that it runs inside the loop, next to the rule that
// names it if the result differs.
struct Case {
  const char* rule;
  std::function<Variant()> expression;
  const char* expected;
};

TEST(VariantTest, RulesThePagesRelyOn) {
  // A default-constructed Variant is Empty, which is distinct from Null: Empty equals 0 and "",
  // while a comparison with Null gives Null.
  const Variant empty, null = Variant::Null();
  const Date date{2024, 3, 5, 9, 7, 0};
  // A date whose time is all zero prints without it through Variant::text(); DateAndTimeText()
  // keeps "0:00:00", as DateTest checks.
  const Date midnight{2024, 11, 25, 0, 0, 0};
  // Null spreads through comparison, addition and Len, but Concat takes it as empty text and
  // truth() as false. Some results traced: Mod(7.5, 5) first rounds 7.5 to the even 8, and 8 mod 5
  // is 3, where cutting off would give 2. Replacing "aa" in "aaa" matches at the start and goes on
  // after the match, leaving "xa". 0.1 + 0.2 is slightly above 0.3 as a double, yet prints as 0.3.
  const Case cases[] = {
      {"concat Empty and Null give empty text", [&] { return Variant(Concat(empty, null)); }, "text "},
      {"concat number", [&] { return Variant(Concat("第", 3)); }, "text 第3"},
      {"concat double", [&] { return Variant(Concat(2.5, "")); }, "text 2.5"},
      {"concat date", [&] { return Variant(Concat(date, "")); }, "text 2024-3-5 9:07:00"},
      {"date at midnight leaves out time", [&] { return Variant(Variant(midnight).text()); },
       "text 2024-11-25"},
      {"double text is shortest", [&] { return Variant(Variant(0.1 + 0.2).text()); },
       "text 0.3"},
      {"large integer has no exponent", [&] { return Variant(Variant(1e14).text()); },
       "text 100000000000000"},
      {"Null condition is false", [&] { return Variant(null.truth()); }, "false"},
      {"Empty condition is false", [&] { return Variant(empty.truth()); }, "false"},
      {"Empty equals empty text", [&] { return Equal(empty, ""); }, "true"},
      {"Empty equals 0", [&] { return Equal(empty, 0); }, "true"},
      {"comparison with Null is Null", [&] { return Equal(null, null); }, "Null"},
      {"Null less than is Null", [&] { return Less(null, 1); }, "Null"},
      {"text compares exactly", [&] { return Equal("RM", "rm"); }, "false"},
      {"number below text", [&] { return Less(99, "a"); }, "true"},
      {"integers past 2^53 compare exactly",
       [&] {
         // As doubles both numbers would become 9007199254740992 and compare equal, so integers
         // must be compared without conversion.
         return Equal(Variant(int64_t{9007199254740993}), Variant(int64_t{9007199254740992}));
       },
       "false"},
      {"integer against double", [&] { return Less(2, 2.5); }, "true"},
      {"Empty plus 1", [&] { return Add(empty, 1); }, "int 1"},
      {"numeric text plus 1", [&] { return Add("41", 1); }, "int 42"},
      {"fraction text plus 1", [&] { return Add(" 2.5 ", 1); }, "dbl 3.5"},
      {"Null plus 1", [&] { return Add(null, 1); }, "Null"},
      {"Mod", [&] { return Mod(10, 5); }, "int 0"},
      {"Mod of Empty", [&] { return Mod(empty, 5); }, "int 0"},
      {"Mod rounds operands to even", [&] { return Mod(7.5, 5); }, "int 3"},
      {"integer division", [&] { return IntegerDivide(29, 14); }, "int 2"},
      {"integer division of numeric text", [&] { return IntegerDivide("30", 14); }, "int 2"},
      {"length counts characters", [&] { return Len("关键字搜索"); }, "int 5"},
      {"Len of Null is Null", [&] { return Len(null); }, "Null"},
      {"first characters", [&] { return Left("中华人民共和国", 2); }, "text 中华"},
      {"first characters of short text", [&] { return Left("ab", 7); }, "text ab"},
      {"replace every match", [&] { return Variant(Replace("<p>a<p>b<p>", "<p>", "")); },
       "text ab"},
      {"replace takes matches from the left", [&] { return Variant(Replace("aaa", "aa", "x")); },
       "text xa"},
      {"replace nothing", [&] { return Variant(Replace("简介", "", "x")); }, "text 简介"},
      {"replace in a number's text", [&] { return Variant(Replace(2.5, ".", ",")); }, "text 2,5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.expression()), c.expected) << c.rule;
  }
}

// Dates as the databases hand them out: the stored forms, and the others
// that a text column may hold; anything else is text.
TEST(DateTest, ReadsTheFormsDatabasesHandOut) {
  // Parts may lack leading zeros, and a fraction of a second is dropped. The whole text must fit a
  // form: a trailing space after the date with no time makes it text, as does an hour of 24 or a
  // second of 60.
  const struct {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"2024-03-05 09:07:00", Date{2024, 3, 5, 9, 7, 0}},
      {"2024-03-05T23:59:59", Date{2024, 3, 5, 23, 59, 59}},
      {"2024-03-05", Date{2024, 3, 5, 0, 0, 0}},
      {"2024-03-05 09:07", Date{2024, 3, 5, 9, 7, 0}},
      {"2024-03-05 09:07:00.123", Date{2024, 3, 5, 9, 7, 0}},
      {"2024-3-5 9:07:00", Date{2024, 3, 5, 9, 7, 0}},
      {"2024-13-05 09:07:00", std::nullopt},
      {"2024-03-32", std::nullopt},
      {"2024-03-05 24:00:00", std::nullopt},
      {"2024-03-05 09:60:00", std::nullopt},
      {"2024-03-05 09:07:60", std::nullopt},
      {"2024-03-05 ", std::nullopt},
      {"2024-03-05x09:07:00", std::nullopt},
      {"江湖", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Two optionals are equal when both are empty or both hold equal dates, so one check serves
    // the accepted and the rejected forms.
    EXPECT_EQ(Date::Parse(c.text), c.date);
  }
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces. Month, day and hour print without padding, minutes and seconds with two digits.
  EXPECT_EQ((Date{2024, 3, 5, 9, 7, 0}).DateAndTimeText(), "2024-3-5 9:07:00");
  EXPECT_EQ((Date{2024, 11, 25, 0, 0, 0}).DateAndTimeText(), "2024-11-25 0:00:00");
  EXPECT_EQ((Date{2024, 11, 25, 13, 40, 5}).GeneralText(), "2024-11-25 13:40:05");
}

TEST(VariantTest, FailuresCarryThePlatformNumbers) {
  struct Failing {
    const char* rule;
    std::function<void()> expression;
    int32_t number;
  };
  // The results are discarded because each call is expected to throw. Number 13 covers both text
  // that is no number and an object used as text, while Null in Replace has a number of its own.
  const Failing cases[] = {
      {"text that is no number", [] { Add("abc", 1); }, 13},
      {"division by zero", [] { Mod(5, 0); }, 11},
      {"object as text", [] { Nothing().text(); }, 13},
      {"replace in Null", [] { Replace(Variant::Null(), "<p>", ""); }, 94},
      {"nothing as object", [] { Nothing().as<Object>(); }, 91},
  };
  for (const Failing& c : cases) {
    // A call that returns is recorded as a failure without ending the loop, so the remaining rules
    // are still checked. An exception of a type not derived from Failure is not caught here and
    // ends the test.
    try {
      c.expression();
      ADD_FAILURE() << c.rule << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), c.number) << c.rule;
    }
  }
}

}  // namespace
}  // namespace zelvo
