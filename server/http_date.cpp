/*
 * Formats times as HTTP dates and parses the three date forms HTTP knows. ParseHttpDate picks the
 * form by the position of the comma, and one parser per form fills a tm from small readers that
 * share a cursor. Those readers check only shape and digits; the ranges and the calendar are
 * checked once at the end, for all forms together. Month and day names are fixed English tables,
 * so the locale plays no part.
 */
#include "server/http_date.h"

#include <array>
#include <cstdio>

namespace zelvo {
namespace {

// Both tables are indexed by tm fields, so Sunday and January must come first.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                   "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<int> MonthIndex(std::string_view name) {
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Reads exactly `digits` decimal digits at text[at], advancing at.
std::optional<int> Number(std::string_view text, size_t& at, size_t digits) {
  // The cursor moves only on success, which lets Asctime try two digits and then one at the same
  // place.
  if (at + digits > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += digits;
  return value;
}

bool Literal(std::string_view text, size_t& at, std::string_view literal) {
  // The cursor never passes the end of the text, because each reader advances only over what it
  // has matched; substr would throw otherwise. At the very end it yields an empty view, which does
  // not match.
  if (text.substr(at, literal.size()) != literal) return false;
  at += literal.size();
  return true;
}

std::optional<int> Month(std::string_view text, size_t& at) {
  if (at + 3 > text.size()) return std::nullopt;
  auto month = MonthIndex(text.substr(at, 3));
  if (month) at += 3;
  return month;
}

// "HH:MM:SS" into tm.
bool Clock(std::string_view text, size_t& at, std::tm& tm) {
  auto h = Number(text, at, 2);
  if (!h || !Literal(text, at, ":")) return false;
  auto m = Number(text, at, 2);
  if (!m || !Literal(text, at, ":")) return false;
  auto s = Number(text, at, 2);
  if (!s) return false;
  tm.tm_hour = *h;
  tm.tm_min = *m;
  tm.tm_sec = *s;
  return true;
}

// After the day name and its separator: "06 Nov 1994 08:49:37 GMT".
bool Preferred(std::string_view text, size_t at, std::tm& tm) {
  auto day = Number(text, at, 2);
  if (!day || !Literal(text, at, " ")) return false;
  auto month = Month(text, at);
  if (!month || !Literal(text, at, " ")) return false;
  auto year = Number(text, at, 4);
  if (!year || !Literal(text, at, " ") || !Clock(text, at, tm)) return false;
  tm.tm_mday = *day;
  tm.tm_mon = *month;
  tm.tm_year = *year - 1900;
  // Requiring the end of the text rejects anything that follows the zone.
  return Literal(text, at, " GMT") && at == text.size();
}

// After the day name and its separator: "06-Nov-94 08:49:37 GMT".
bool Rfc850(std::string_view text, size_t at, std::tm& tm) {
  auto day = Number(text, at, 2);
  if (!day || !Literal(text, at, "-")) return false;
  auto month = Month(text, at);
  if (!month || !Literal(text, at, "-")) return false;
  auto year = Number(text, at, 2);
  if (!year || !Literal(text, at, " ") || !Clock(text, at, tm)) return false;
  tm.tm_mday = *day;
  tm.tm_mon = *month;
  // So 94 stays 94, meaning 1994, and 24 becomes 124, meaning 2024.
  tm.tm_year = *year < 70 ? *year + 100 : *year;  // two-digit years: 1970 to 2069
  return Literal(text, at, " GMT") && at == text.size();
}

// After the day name and its blank: "Nov  6 08:49:37 1994" (the day of
// the month padded with a blank).
bool Asctime(std::string_view text, size_t at, std::tm& tm) {
  auto month = Month(text, at);
  if (!month || !Literal(text, at, " ")) return false;
  // In "Nov  6" this skips the padding; the two-digit read then fails on "6 " and the one-digit
  // read takes the 6. "Nov 16" has no padding and is read at the first try.
  if (at < text.size() && text[at] == ' ') ++at;
  auto day = Number(text, at, 2);
  if (!day) {
    day = Number(text, at, 1);
    if (!day) return false;
  }
  if (!Literal(text, at, " ") || !Clock(text, at, tm) || !Literal(text, at, " ")) return false;
  auto year = Number(text, at, 4);
  if (!year) return false;
  tm.tm_mday = *day;
  tm.tm_mon = *month;
  tm.tm_year = *year - 1900;
  return at == text.size();
}

}  // namespace

std::string FormatHttpDate(std::time_t time) {
  std::tm tm{};
  gmtime_r(&time, &tm);
  // A date with a four-digit year takes 29 characters and the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                kDays[tm.tm_wday].data(), tm.tm_mday, kMonths[tm.tm_mon].data(),
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string_view HttpDateNow() {
  // Each thread keeps its own text, so no lock is needed and the date is formatted at most once
  // per second of the clock. The returned view points into that text: it must be used or copied
  // before the same thread calls again, and not be kept beyond the thread's life.
  thread_local std::time_t formatted = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != formatted) {
    text = FormatHttpDate(now);
    formatted = now;
  }
  return text;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  std::tm tm{};
  const size_t comma = text.find(',');
  bool ok = false;
  // "Sun, 06 Nov 1994" has its comma at 3, "Sunday, 06-Nov-94" further on, and the asctime form
  // has none. The day name is skipped, not compared with the date.
  if (comma == 3) {
    ok = text.substr(comma + 1, 1) == " " && Preferred(text, comma + 2, tm);
  } else if (comma != std::string_view::npos) {
    ok = text.substr(comma + 1, 1) == " " && Rfc850(text, comma + 2, tm);
  } else {
    ok = text.size() > 4 && text[3] == ' ' && Asctime(text, 4, tm);
  }
  if (!ok || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 60) {
    return std::nullopt;
  }
  // timegm normalizes the fields in place, so the day is saved first. 31 Feb 2023 turns into 3
  // Mar, and 3 differs from 31.
  const int day = tm.tm_mday;
  const std::time_t time = timegm(&tm);
  if (tm.tm_mday != day) return std::nullopt;  // 31 Feb and the like
  return time;
}

}  // namespace zelvo
