// A local date and time to the second, as the catalogue stores
// `dateandtime` and as the log stamps its lines.
#ifndef ZELVO_VALUES_DATE_H_
#define ZELVO_VALUES_DATE_H_

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

struct Date {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;

  auto operator<=>(const Date&) const = default;

  // The current local date and time.
  static Date Now();

  // Reads "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.fff]]" or the same with a
  // "T" between date and time, as databases hand them out. nullopt otherwise.
  static std::optional<Date> Parse(std::string_view text);

  // The general date text of the Chinese (PRC) locale: "yyyy-M-d H:mm:ss",
  // without the time when it is 0:00:00.
  std::string GeneralText() const;

  // The short date, one blank and the long time, "yyyy-M-d H:mm:ss", with
  // the time also when it is 0:00:00: the stamp of a log line.
  std::string DateAndTimeText() const;

  // "yyyy-mm-dd hh:mm:ss", the form stored in the catalogue.
  std::string IsoText() const;
};

}  // namespace zelvo

#endif  // ZELVO_VALUES_DATE_H_
