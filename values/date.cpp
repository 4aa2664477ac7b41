#include "values/date.h"

#include <cstdio>
#include <ctime>

namespace zelvo {

Date Date::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<Date> Date::Parse(std::string_view text) {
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
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
      d.second > 59) {
    return std::nullopt;
  }
  return d;
}

std::string Date::GeneralText() const {
  if (hour == 0 && minute == 0 && second == 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d-%d-%d", year, month, day);
    return buf;
  }
  return DateAndTimeText();
}

std::string Date::DateAndTimeText() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

std::string Date::IsoText() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buf;
}

}  // namespace zelvo
