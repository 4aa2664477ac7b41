#include "values/utf8.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zelvo {
namespace {

// The length of the character a lead byte begins: 2, 3 or 4; 1 for any
// other byte.
size_t SequenceLength(unsigned char b0) {
  return (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
}

// The number of bytes NextCodePoint reads at s[i]: a whole character, or
// one byte that is not one.
size_t CodePointBytes(std::string_view s, size_t i) {
  const size_t len = SequenceLength(static_cast<unsigned char>(s[i]));
  if (len == 1 || i + len > s.size()) return 1;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 1;
  }
  return len;
}

// The start of s that is taken 16 bytes at a time: whole blocks in which
// every continuation byte stands where a lead byte before it puts one, and
// no lead byte lacks one, up to `most` code points. In such text each
// character is one lead byte (or ASCII byte) and the continuation bytes
// that follow, which is what CodePointBytes reads, so counting is counting
// the bytes that are not continuation bytes. Ends at a character's start.
struct WellFormedStart {
  size_t bytes = 0;
  size_t code_points = 0;
};

#ifdef __SSE2__
// The bytes of cur moved k places on, the first k the last of before.
template <int k>
__m128i MovedOn(__m128i cur, __m128i before) {
  return _mm_or_si128(_mm_slli_si128(cur, k), _mm_srli_si128(before, 16 - k));
}

// The bytes of b that are, as signed bytes, from low to high (both
// included; low above -128).
__m128i Within(__m128i b, int low, int high) {
  return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(high + 1))));
}
#endif

WellFormedStart SkipWellFormed(std::string_view s, size_t most) {
  size_t i = 0, n = 0;
#ifdef __SSE2__
  // As signed bytes, continuation bytes 0x80-0xBF are -128..-65, and the
  // lead bytes of two, three and four bytes begin at 0xC0, 0xE0 and 0xF0
  // (-64, -32, -16) and end at 0xF7 (-9).
  __m128i lead2_before = _mm_setzero_si128(), lead3_before = lead2_before;
  __m128i lead4_before = lead2_before;
  for (; s.size() - i >= 16; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i continuation = _mm_cmplt_epi8(b, _mm_set1_epi8(-64));
    const __m128i lead2 = Within(b, -64, -9), lead3 = Within(b, -32, -9);
    const __m128i lead4 = Within(b, -16, -9);
    const __m128i expected =
        _mm_or_si128(MovedOn<1>(lead2, lead2_before),
                     _mm_or_si128(MovedOn<2>(lead3, lead3_before), MovedOn<3>(lead4, lead4_before)));
    if (_mm_movemask_epi8(_mm_xor_si128(expected, continuation)) != 0) break;
    // The continuation bytes of the block, summed in two halves.
    const __m128i halves =
        _mm_sad_epu8(_mm_and_si128(continuation, _mm_set1_epi8(1)), _mm_setzero_si128());
    const size_t here =
        16 - static_cast<size_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    if (n + here > most) break;
    n += here;
    lead2_before = lead2;
    lead3_before = lead3;
    lead4_before = lead4;
  }
  // The last character may go on past what was taken, or lack bytes the
  // text does not have: it is read one byte at a time with the rest.
  size_t lead = i;
  while (lead > 0 && i - lead < 3 && (static_cast<unsigned char>(s[lead - 1]) >> 6) == 2) --lead;
  if (lead > 0 && lead - 1 + SequenceLength(static_cast<unsigned char>(s[lead - 1])) > i) {
    i = lead - 1;
    --n;
  }
#else
  (void)s;
  (void)most;
#endif
  return {i, n};
}

}  // namespace

size_t CodePointCount(std::string_view s) {
  const WellFormedStart start = SkipWellFormed(s, SIZE_MAX);
  size_t n = start.code_points;
  for (size_t i = start.bytes; i < s.size(); ++n) i += CodePointBytes(s, i);
  return n;
}

std::string FirstCodePoints(std::string_view s, size_t n) {
  const WellFormedStart start = SkipWellFormed(s, n);
  size_t i = start.bytes;
  for (n -= start.code_points; n > 0 && i < s.size(); --n) i += CodePointBytes(s, i);
  return std::string(s.substr(0, i));
}

char32_t NextCodePoint(std::string_view s, size_t& i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = len == 1 ? b0 : (b0 & (0x7F >> len));
  for (int k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += len;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c += 32;
  }
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace zelvo
