// LIKE with SQL Server's meaning, as the SQLite catalogue compares.
#include "platform/like_pattern.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(LikePatternTest, WildcardsClassesAndLetterCase) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"Batman", "batman", true},     {"Batman", "%TM%", true},     {"Batman", "%x%", false},
      {"Batman", "[a-c]%", true},     {"batman", "[A-C]%", true},   {"Dune", "[a-c]%", false},
      {"Dune", "[^a-c]%", true},      {"Batman", "[^a-c]%", false}, {"Batman", "[abc]atm_n", true},
      {"a_c", "a[_]c", true},         {"abc", "a[_]c", false},      {"50%", "%[%]", true},
      {"500", "%[%]", false},         {"abc", "a_c", true},         {"ac", "a_c", false},
      {"", "%", true},                {"", "_", false},             {"a", "", false},
      {"aXbXb", "a%b", true},         {"aXbXc", "a%b", false},      {"a-b", "%[-]%", true},
      {"ÉCOLE", "%é%", true},         {"ＡＢＣ", "%ｂ%", true},     {"Straße", "STRASSE", false},
      {"小李飞刀", "%飞%", true},     {"小李飞刀", "小_飞刀", true}, {"小李飞刀", "[^小]%", false},
      {"a[b", "a[b", true},           {"ab", "a[]b", false},        {"x", "[^]", true},
      {"Cat 2", "%[0-9]", true},      {"z", "[z-a]", false},
      // A word between two "%", found by its bytes: a stray byte beside
      // it, a character written in more bytes than it needs (it reads as
      // the same character), U+FFFD, which a stray byte reads as.
      {"英雄本色", "%雄本%", true},   {"英雄", "%雄本%", false},    {"\xE4雄\xB8", "%雄%", true},
      {"a\xC0\xBF" "b", "%?%", true}, {"a\xE0\x80\xBF" "b", "%?%", true}, {"\xFF", "%\xEF\xBF\xBD%", true},
      {"英雄", "%英_%", true},
      // The same past the texts' first sixteen bytes, and in four bytes.
      {"xxxxxxxxxxxxxxxx\xE0\x80\xBFyyyyyyyyyyyyyyyy", "%?%", true},
      {"xxxxxxxxxxxxxxxxxx\xF0\x80\x80\xBF", "%?%", true},
      {"英雄本色英雄本色英雄本色", "%飞%", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LikeMatches(c.text, c.pattern), c.matches) << c.text << " like " << c.pattern;
  }
}

TEST(LikePatternTest, EscapeMakesTheNextCharacterLiteral) {
  EXPECT_TRUE(LikeMatches("10%", "10!%", U'!'));
  EXPECT_FALSE(LikeMatches("100", "10!%", U'!'));
  EXPECT_TRUE(LikeMatches("[x]", "![x]", U'!'));
}

}  // namespace
}  // namespace zelvo
