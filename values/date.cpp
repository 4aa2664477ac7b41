#include "values/date.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace zelvo {

Date Date::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number the digits at text[at, at + count) spell.
int Digits(std::string_view text, size_t at, size_t count) {
  int n = 0;
  for (size_t i = at; i < at + count; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// True when text has a digit at each '9' of shape and shape's other
// characters where they stand.
bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '9' ? !IsDigit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

// "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss", the forms the catalogue stores,
// read without the C library's scanner; nullopt for any other text.
std::optional<Date> ParseStored(std::string_view text) {
  const bool with_time =
      HasShape(text, "9999-99-99 99:99:99") || HasShape(text, "9999-99-99T99:99:99");
  if (!with_time && !HasShape(text, "9999-99-99")) return std::nullopt;
  Date d{Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2), 0, 0, 0};
  if (with_time) {
    d.hour = Digits(text, 11, 2);
    d.minute = Digits(text, 14, 2);
    d.second = Digits(text, 17, 2);
  }
  return d;
}

bool InRange(const Date& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour <= 23 &&
         d.minute <= 59 && d.second <= 59;
}

// Appends v in decimal, as "%d" writes it; with a leading 0 when it is a
// single digit and two_digits is true, as "%02d" does.
void AppendNumber(std::string& out, int v, bool two_digits = false) {
  char digits[16];
  if (two_digits && v >= 0 && v <= 9) out += '0';
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, end);
}

}  // namespace

std::optional<Date> Date::Parse(std::string_view text) {
  if (std::optional<Date> stored = ParseStored(text)) {
    if (!InRange(*stored)) return std::nullopt;
    return stored;
  }
  Date d;
  d.hour = d.minute = d.second = 0;
  std::string s(text);
  int n = 0;
  char sep = 0;
  int consumed = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &d.year, &d.month, &d.day, &consumed) != 3) {
    return std::nullopt;
  }
  if (static_cast<size_t>(consumed) < s.size()) {
    n = std::sscanf(s.c_str() + consumed, "%c%2d:%2d:%2d", &sep, &d.hour, &d.minute, &d.second);
    if (n < 3 || (sep != ' ' && sep != 'T')) return std::nullopt;
  }
  if (!InRange(d)) return std::nullopt;
  return d;
}

namespace {

// "yyyy-M-d", the short date.
std::string ShortDate(const Date& d) {
  std::string out;
  AppendNumber(out, d.year);
  out += '-';
  AppendNumber(out, d.month);
  out += '-';
  AppendNumber(out, d.day);
  return out;
}

}  // namespace

std::string Date::GeneralText() const {
  if (hour == 0 && minute == 0 && second == 0) return ShortDate(*this);
  return DateAndTimeText();
}

std::string Date::DateAndTimeText() const {
  std::string out = ShortDate(*this);
  out += ' ';
  AppendNumber(out, hour);
  out += ':';
  AppendNumber(out, minute, true);
  out += ':';
  AppendNumber(out, second, true);
  return out;
}

std::string Date::IsoText() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buf;
}

}  // namespace zelvo
