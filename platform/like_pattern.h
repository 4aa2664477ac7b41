// The LIKE comparison of the pages' SQL, with SQL Server's meaning, for the
// databases whose own LIKE means something else.
//
// In a pattern, "%" stands for any run of characters (none included), "_"
// for any one character, "[abc]" and "[a-c]" for one character of the set
// or range, "[^a-c]" for one character outside it; every other character
// stands for itself. A "[" that no "]" closes stands for itself; an empty
// class "[]" matches no character, "[^]" any one. Pattern and text are
// compared without regard to the case of Latin letters, as the catalogue's
// collation does: both are read with each letter of kFoldedCapitals in its
// small form (A-Z, the capitals of Latin-1, full-width Ａ-Ｚ), then matched
// exactly, ranges by code point.
#ifndef ZELVO_PLATFORM_LIKE_PATTERN_H_
#define ZELVO_PLATFORM_LIKE_PATTERN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

struct CodePointRange {
  char32_t first, last;
};

// The capitals that compare as their small letter, 0x20 above each.
inline constexpr CodePointRange kFoldedCapitals[] = {
    {U'A', U'Z'}, {0xC0, 0xD6}, {0xD8, 0xDE}, {0xFF21, 0xFF3A}};

// c in its small form when it is one of kFoldedCapitals, else c.
char32_t FoldLatinCase(char32_t c);

// A pattern read once, to be matched against many texts (a statement's
// every row). With an escape character, that character makes the one after
// it stand for itself.
class LikePattern {
 public:
  LikePattern(std::string_view pattern, std::optional<char32_t> escape);
  ~LikePattern();
  LikePattern(const LikePattern&) = delete;
  LikePattern& operator=(const LikePattern&) = delete;

  // Whether UTF-8 text matches; allocates nothing.
  bool Matches(std::string_view text) const;

  std::optional<char32_t> escape() const { return escape_; }

  struct Element;  // one piece of the pattern

 private:
  std::vector<Element> elements_;
  std::optional<char32_t> escape_;
  // For "%" + characters + "%" with no character that a folded capital
  // could equal (a search for a Chinese word): those characters in UTF-8,
  // which the text matches just when it holds them as they stand.
  std::optional<std::string> held_;
};

// Whether UTF-8 text matches pattern: LikePattern(pattern, escape).Matches(text).
bool LikeMatches(std::string_view text, std::string_view pattern,
                 std::optional<char32_t> escape = std::nullopt);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_LIKE_PATTERN_H_
