// LIKE with the pages' meaning (platform/like_pattern.h) written for
// PostgreSQL, whose own LIKE knows no "[...]" classes and minds the case of
// letters.
//
// "x like p" becomes a match of the regular expression that PostgreSQL
// builds from p when the statement runs, so p may be a bound parameter (the
// search text stays one, never spliced into the SQL). Both sides are read
// with the letters of kFoldedCapitals in their small form first, so the
// case rule is the same as on SQLite, whatever the database's locale.
#ifndef ZELVO_PLATFORM_POSTGRES_LIKE_H_
#define ZELVO_PLATFORM_POSTGRES_LIKE_H_

#include <string>
#include <string_view>

namespace zelvo {

// The PostgreSQL text of "<value> [not] like <pattern>"; value and pattern
// are SQL operands (a column, a "?" marker, a string literal).
std::string PostgresLike(std::string_view value, std::string_view pattern, bool negated);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_POSTGRES_LIKE_H_
