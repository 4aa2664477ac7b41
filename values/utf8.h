// Small helpers over UTF-8 text, the form all text takes inside the component.
#ifndef ZELVO_VALUES_UTF8_H_
#define ZELVO_VALUES_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo {

// Number of code points in s (a stray continuation byte counts as one).
size_t CodePointCount(std::string_view s);

// The first n code points of s.
std::string FirstCodePoints(std::string_view s, size_t n);

// Decodes the code point at s[i], advancing i; invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);

// Appends code point c to out in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// ASCII case-insensitive equality, as names of fields, objects and
// request items compare.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Lower-cases ASCII letters.
std::string AsciiLower(std::string_view s);

// s without leading and trailing blanks (U+0020 only).
std::string_view TrimBlanks(std::string_view s);

}  // namespace zelvo

#endif  // ZELVO_VALUES_UTF8_H_
