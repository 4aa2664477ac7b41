// Markup literals with CRLF line ends, made at compile time.
//
// The pages' markup sits in the code as raw string literals laid out like the
// page; every line the browser gets must end with CRLF. R"(...)"_crlf turns
// each bare LF of the literal into CRLF once, when the program is compiled,
// and yields a string_view of static storage.
#ifndef ZELVO_VALUES_MARKUP_H_
#define ZELVO_VALUES_MARKUP_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace zelvo {

template <size_t N>
struct FixedText {
  char chars[N];
  constexpr FixedText(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
};

template <FixedText Text>
struct CrlfText {
  static constexpr size_t Size() {
    size_t n = 0;
    for (size_t i = 0; i + 1 < sizeof(Text.chars); ++i) {
      const bool bare_lf = Text.chars[i] == '\n' && (i == 0 || Text.chars[i - 1] != '\r');
      n += bare_lf ? 2 : 1;
    }
    return n;
  }
  static constexpr std::array<char, Size()> kValue = [] {
    std::array<char, Size()> out{};
    size_t o = 0;
    for (size_t i = 0; i + 1 < sizeof(Text.chars); ++i) {
      if (Text.chars[i] == '\n' && (i == 0 || Text.chars[i - 1] != '\r')) out[o++] = '\r';
      out[o++] = Text.chars[i];
    }
    return out;
  }();
};

inline namespace markup_literals {
template <FixedText Text>
constexpr std::string_view operator""_crlf() {
  return std::string_view(CrlfText<Text>::kValue.data(), CrlfText<Text>::kValue.size());
}
}  // namespace markup_literals

inline constexpr std::string_view kCrlf = "\r\n";

}  // namespace zelvo

#endif  // ZELVO_VALUES_MARKUP_H_
