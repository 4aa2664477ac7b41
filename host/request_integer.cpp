/*
 * Parses request values strictly into 32-bit integers and prints them anew, so the text handed on
 * is built from the number, not copied from the request.
 */
#include "host/request_integer.h"

#include <charconv>
#include <string_view>

#include "values/failure.h"

namespace zelvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<int32_t> RequestInteger(const Variant& value) {
  if (value.is_object()) return std::nullopt;
  const std::string text = value.text();
  std::string_view s = text;
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // At most one sign has been taken off, so "+-5" is refused here at the "-".
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  int64_t magnitude = 0;
  // Leading zeros are gone, so more than ten digits cannot fit 32 bits, and ten (at most
  // 9,999,999,999) fit int64_t without overflow; "000000000042" is down to "42" and passes.
  if (s.size() > 10) return std::nullopt;
  std::from_chars(s.data(), s.data() + s.size(), magnitude);
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(signed_value);
}

std::string IntegerDigits(const Variant& value) {
  const std::optional<int32_t> integer = RequestInteger(value);
  if (!integer) throw Failure(13, "Type mismatch");
  return std::to_string(*integer);
}

}  // namespace zelvo
