#include "values/gbk.h"

#include <iconv.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "values/utf8.h"

namespace zelvo {
namespace {

// Both directions of the code page, for the Basic Multilingual Plane.
struct Tables {
  std::vector<uint16_t> to_gbk = std::vector<uint16_t>(0x10000, 0);  // 0: not in GBK
  std::vector<char32_t> from_gbk = std::vector<char32_t>(0x10000, 0);  // by lead<<8|trail

  Tables() {
    iconv_t cd = iconv_open("UTF-32LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto decode = [&](const char* in, size_t len) -> char32_t {
      char out[8];
      char* inp = const_cast<char*>(in);
      char* outp = out;
      size_t inleft = len, outleft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0 ||
          outleft != 4) {
        return 0;
      }
      return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
             static_cast<unsigned char>(out[2]) << 16 |
             static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
    };
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
      const char in[1] = {static_cast<char>(b)};
      if (char32_t c = decode(in, 1); c != 0 && c < 0x10000 && to_gbk[c] == 0) {
        from_gbk[b] = c;
        to_gbk[c] = static_cast<uint16_t>(b);
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char32_t c = decode(in, 2);
        if (c == 0 || c >= 0x10000) continue;
        const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        from_gbk[code] = c;
        if (to_gbk[c] == 0) to_gbk[c] = code;
      }
    }
    iconv_close(cd);
  }
};

// A byte that is not GBK is read as one of the private-use characters
// U+F780 to U+F7FF, which GBK does not hold, so that writing the text back
// in GBK gives the byte again. In page text such a character is shown as
// U+FFFD, the mark of an unreadable character.
constexpr char32_t kStrayByteBase = 0xF700;

bool IsStrayByte(char32_t c) { return c >= kStrayByteBase + 0x80 && c <= kStrayByteBase + 0xFF; }

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Copies the run of ASCII bytes at p to o, moving both past it. Pages are
// mostly markup, so the runs are long, and between two Chinese words short:
// sixteen bytes are stored at once where the processor has the
// instructions, eight otherwise, ASCII or not, and o moves on by the ASCII
// bytes among them alone; what was stored past those is written over next.
// So it needs room for as many bytes at o as are left at p.
inline void CopyAsciiRun(const char*& p, const char* end, char*& o) {
#ifdef __SSE2__
  for (; end - p >= 16; p += 16, o += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
    if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block)); high != 0) {
      const int ascii = std::countr_zero(high);
      p += ascii;
      o += ascii;
      return;
    }
  }
#endif
  for (uint64_t word; end - p >= 8; p += 8, o += 8) {
    std::memcpy(&word, p, 8);
    std::memcpy(o, &word, 8);
    if (const uint64_t high = word & 0x8080808080808080u; high != 0) {
      const int ascii = (std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                    : std::countl_zero(high)) /
                        8;
      p += ascii;
      o += ascii;
      return;
    }
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) *o++ = *p++;
}

// The index in the tables of the three-byte form in the low three bytes of
// w (read little-endian), or -1 when they are not one.
inline int32_t IndexOfThreeBytes(uint64_t w) {
  if ((w & 0xC0C0F0u) != 0x8080E0u) return -1;
  return static_cast<int32_t>((w & 0x0Fu) << 12 | (w & 0x3F00u) >> 2 | (w & 0x3F0000u) >> 16);
}

// The index in the tables of the three-byte form at b (a lead byte 1110xxxx
// and two continuation bytes), of the `left` bytes there; -1 when there is
// none. Four bytes, when there are, are read at once and tested with one
// mask: Chinese text is almost all such forms.
inline int32_t ThreeByteIndex(const unsigned char* b, ptrdiff_t left) {
  uint32_t w;
  if (left >= 4) {
    std::memcpy(&w, b, 4);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  } else if (left == 3) {
    w = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16;
  } else {
    return -1;
  }
  return IndexOfThreeBytes(w);
}

// Converts the run of three-byte forms at p that have a two-byte code in GBK,
// while eight bytes can be read at once, two characters at a time, moving p
// and o past what it did. Its own copies of the two ends stay in registers,
// where the stores through o would otherwise make them be read again at
// every character.
inline void ConvertThreeByteRun(const char*& p, const char* end, char*& o,
                                const uint16_t* to_gbk) {
  const char* in = p;
  char* out = o;
  while (end - in >= 8) {
    uint64_t w;
    std::memcpy(&w, in, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    const int32_t first = IndexOfThreeBytes(w);
    if (first < 0) break;
    const uint16_t code = to_gbk[first];
    if (code < 0x100) break;
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    const int32_t second = IndexOfThreeBytes(w >> 24);
    const uint16_t next = second < 0 ? 0 : to_gbk[second];
    if (next < 0x100) {
      out += 2;
      in += 3;
      break;
    }
    out[2] = static_cast<char>(next >> 8);
    out[3] = static_cast<char>(next & 0xFF);
    out += 4;
    in += 6;
  }
  p = in;
  o = out;
}

// Appends utf8 in GBK to out; a stray byte character gives its byte back
// when stray_bytes is true, the reference to U+FFFD otherwise.
void AppendAsGbk(std::string& out, std::string_view utf8, bool stray_bytes) {
  const Tables& t = GetTables();
  const uint16_t* const to_gbk = t.to_gbk.data();
  // No character takes more bytes in GBK than in UTF-8, so only character
  // references can make the text grow past its UTF-8 size; the room they
  // take is added as they are written. So the GBK written never runs ahead
  // of the UTF-8 read by more than the room added, and the bytes left to
  // read always have room for as many written (CopyAsciiRun).
  const size_t start = out.size();
  out.resize(start + utf8.size());
  char* o = out.data() + start;
  const char* p = utf8.data();
  const char* const end = p + utf8.size();
  while (p < end) {
    // A run of ASCII is copied whole, then the characters up to the next
    // ASCII byte are looked up one by one.
    CopyAsciiRun(p, end, o);
    while (p < end && static_cast<unsigned char>(*p) >= 0x80) {
      // Chinese text is three-byte characters two bytes long in GBK, and
      // comes in runs: after the first, the rest of the run.
      if (const int32_t index = ThreeByteIndex(reinterpret_cast<const unsigned char*>(p), end - p);
          index >= 0) {
        const uint16_t code = to_gbk[index];
        if (code >= 0x100) {
          o[0] = static_cast<char>(code >> 8);
          o[1] = static_cast<char>(code & 0xFF);
          o += 2;
          p += 3;
          ConvertThreeByteRun(p, end, o, to_gbk);
          continue;
        }
      }
      size_t at = static_cast<size_t>(p - utf8.data());
      const char32_t c = NextCodePoint(utf8, at);
      p = utf8.data() + at;
      const uint16_t code = c < 0x10000 ? to_gbk[c] : 0;
      if (IsStrayByte(c) && stray_bytes) {
        *o++ = static_cast<char>(c - kStrayByteBase);
      } else if (IsStrayByte(c) || code == 0) {
        const std::string reference =
            "&#" + std::to_string(IsStrayByte(c) ? 0xFFFDu : static_cast<uint32_t>(c)) + ";";
        const size_t written = static_cast<size_t>(o - out.data());
        out.resize(out.size() + reference.size());
        o = out.data() + written;
        std::memcpy(o, reference.data(), reference.size());
        o += reference.size();
      } else if (code < 0x100) {
        *o++ = static_cast<char>(code);
      } else {
        *o++ = static_cast<char>(code >> 8);
        *o++ = static_cast<char>(code & 0xFF);
      }
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

std::string ToGbk(std::string_view utf8, bool stray_bytes) {
  std::string out;
  AppendAsGbk(out, utf8, stray_bytes);
  return out;
}

}  // namespace

std::string EncodeGbk(std::string_view utf8) { return ToGbk(utf8, false); }

void AppendEncodedGbk(std::string& out, std::string_view utf8) { AppendAsGbk(out, utf8, false); }

std::string DecodeGbk(std::string_view gbk) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (size_t i = 0; i < gbk.size();) {
    const unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 < gbk.size()) {
      const unsigned char trail = static_cast<unsigned char>(gbk[i + 1]);
      if (char32_t c = t.from_gbk[b << 8 | trail]; b >= 0x81 && c != 0) {
        AppendUtf8(out, c);
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, t.from_gbk[b] != 0 ? t.from_gbk[b] : kStrayByteBase + b);
    ++i;
  }
  return out;
}

std::string PercentEncodeGbk(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : ToGbk(utf8, true)) {
    if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
      out += static_cast<char>(b);
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

std::string PercentDecodeGbk(std::string_view text, bool plus_is_blank) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi << 4 | lo);
        i += 2;
        continue;
      }
    }
    bytes += (c == '+' && plus_is_blank) ? ' ' : c;
  }
  return DecodeGbk(bytes);
}

std::string HtmlEncode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace zelvo
