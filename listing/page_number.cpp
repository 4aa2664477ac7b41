/*
 * Turns a request item into a 16-bit page number by splitting the text at its first point,
 * checking both parts for digits and rounding in integer arithmetic. Refused text yields an Empty
 * Variant, while an absent item yields 1.
 */
#include "listing/page_number.h"

#include <cstdint>
#include <string>

#include "values/utf8.h"

namespace zelvo {
namespace {

constexpr int64_t kSmallest = -32768;
constexpr int64_t kLargest = 32767;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Variant ReadPageNumber(const Variant& page_item) {
  if (page_item.is_empty()) return 1;
  if (!page_item.is_text()) return Variant();
  std::string_view s = TrimBlanks(page_item.text_value());

  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  if (whole.empty() && fraction.empty()) return Variant();
  for (char c : whole) {
    if (!IsDigit(c)) return Variant();
  }
  for (char c : fraction) {
    if (!IsDigit(c)) return Variant();
  }

  // The magnitude of the whole part, capped once it is past any 16-bit value.
  int64_t magnitude = 0;
  for (char c : whole) {
    magnitude = magnitude * 10 + (c - '0');
    // One past kLargest is let through because -32768 is valid; leaving early also keeps a long
    // run of digits from overflowing.
    if (magnitude > kLargest + 1) return Variant();
  }
  // Round half to even from the fraction's digits.
  if (!fraction.empty()) {
    const int first = fraction[0] - '0';
    const bool rest_nonzero = fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
    // 2.5 stays 2, 3.5 becomes 4 and 2.51 becomes 3.
    if (first > 5 || (first == 5 && (rest_nonzero || magnitude % 2 == 1))) ++magnitude;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  // Checked after rounding: 32767.5 becomes 32768 and is refused, -32768.5 stays -32768.
  if (value < kSmallest || value > kLargest) return Variant();
  return value;
}

}  // namespace zelvo
