// Counting and cutting text by code points: long text is taken in blocks of
// bytes, and a character or an ill-formed byte may stand across the edge of
// a block or at the end of the text.
#include "values/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zelvo {
namespace {

// The count one code point at a time, as the pages' text functions define
// it: NextCodePoint's steps.
size_t StepCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) NextCodePoint(s, i);
  return n;
}

std::string StepFirst(std::string_view s, size_t n) {
  size_t i = 0;
  for (; n > 0 && i < s.size(); --n) NextCodePoint(s, i);
  return std::string(s.substr(0, i));
}

void ExpectCountsAndCuts(const std::string& s) {
  const size_t count = StepCount(s);
  ASSERT_EQ(CodePointCount(s), count) << testing::PrintToString(s);
  for (size_t n = 0; n <= count + 1; ++n) {
    ASSERT_EQ(FirstCodePoints(s, n), StepFirst(s, n)) << testing::PrintToString(s) << " n=" << n;
  }
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(Utf8Test, CountsAndCutsAcrossBlockEdges) {
  const std::string han = "中";              // three bytes
  const std::string face = "\xF0\x9F\x98\x80";  // four bytes
  struct Case {
    const char* what;
    std::string text;
    size_t count;
  };
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"ASCII over two blocks", std::string(40, 'a'), 40},
      {"Chinese over many blocks", Repeated(han, 100), 100},
      {"a character across the first edge", std::string(15, 'a') + han + std::string(20, 'b'), 36},
      {"a four-byte character across it", std::string(14, 'a') + face + std::string(20, 'b'), 35},
      {"a lead byte lacking its last byte at the end of a block",
       std::string(14, 'a') + "\xE4\xB8" + std::string(16, 'b'), 32},
      {"the same at the end of the text", std::string(14, 'a') + "\xE4\xB8", 16},
      {"a lead byte alone as the last byte", std::string(31, 'a') + "\xE4", 32},
      {"a stray continuation byte first", "\x80" + std::string(31, 'a'), 32},
      {"a stray continuation byte after a whole character",
       std::string(12, 'a') + han + "\xB8" + std::string(16, 'b'), 30},
      {"a lead byte followed by ASCII", std::string(8, 'a') + "\xC3" + "x" + std::string(22, 'b'), 32},
      {"bytes that lead nothing", std::string(16, '\xFF') + std::string(16, '\xF8'), 32},
      {"Chinese then a cut character in the third block", Repeated(han, 11) + "\xE4\xB8" + "zz",
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CodePointCount(c.text), c.count);
    ExpectCountsAndCuts(c.text);
  }
}

TEST(Utf8Test, AnyMixOfCharactersAndStrayBytesCountsAsOneAtATime) {
  const std::vector<std::string> pieces = {
      "a", "<p>", "é", "中", "\xF0\x9F\x98\x80", "\x80", "\xBF", "\xE4", "\xE4\xB8", "\xF0\x9F",
      "\xC3", "\xFF", "\xF8\x88\x80\x80",
  };
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 60);
    // Mostly well-formed, as stored text is, with now and then a stray byte.
    for (int k = 0; k < length; ++k) {
      const size_t pick = random() % 8 == 0 ? random() % pieces.size() : random() % 5;
      text += pieces[pick];
    }
    ExpectCountsAndCuts(text);
  }
}

}  // namespace
}  // namespace zelvo
