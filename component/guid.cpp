/*
 * Converts identities between their binary fields and hexadecimal text, and compares them. Parsing
 * gathers the digits into sixteen bytes in reading order and then builds the fields from them, so
 * the result does not depend on the machine's byte order.
 */
#include "component/guid.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace zelvo {
namespace {

// Gives -1 for any other character, which ParseGuid takes as a reason to reject the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool operator==(const Guid& a, const Guid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

std::string GuidText(const Guid& id) {
  // The text takes 38 characters and a terminator, so 40 is enough.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                id.data1, id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2],
                id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  return text;
}

std::optional<Guid> ParseGuid(std::string_view text) {
  // Braces are dropped only as a pair; a text with just one of them fails the length or digit
  // checks below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  // 32 hexadecimal digits, dashes after the 8th, 12th, 16th and 20th.
  uint8_t bytes[16];
  // Counts digits only, while i also counts dashes. In "B845B604-9EB3-...", the 9 is at i = 9 but
  // is digit 8, so it fills the high half of bytes[4] and the E after it completes 0x9E.
  size_t digit = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int v = HexDigit(text[i]);
    if (v < 0) return std::nullopt;
    if (digit % 2 == 0) {
      bytes[digit / 2] = static_cast<uint8_t>(v << 4);
    } else {
      bytes[digit / 2] |= static_cast<uint8_t>(v);
    }
    ++digit;
  }
  Guid id{};
  // The first byte is the most significant: B8 45 B6 04 becomes 0xB845B604.
  id.data1 = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
             bytes[3];
  id.data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  id.data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  std::memcpy(id.data4, bytes + 8, 8);
  return id;
}

Guid GuidOf(std::string_view text) {
  if (auto id = ParseGuid(text)) return *id;
  throw std::logic_error("not an identity: " + std::string(text));
}

}  // namespace zelvo
