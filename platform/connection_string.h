// The keys of an ODBC-style connection string
// ("driver={sql server};server=...;uid=...;pwd=...;database=...;").
//
// Pairs are separated by ";"; keys compare without regard to case and
// surrounding blanks; a value may be wrapped in braces, inside which ";" is
// literal and "}}" stands for "}". A later key overrides an earlier one.
#ifndef ZELVO_PLATFORM_CONNECTION_STRING_H_
#define ZELVO_PLATFORM_CONNECTION_STRING_H_

#include <map>
#include <string>
#include <string_view>

namespace zelvo {

class ConnectionString {
 public:
  explicit ConnectionString(std::string_view text);

  // The value of key, or "" when the string does not hold it.
  std::string Get(std::string_view key) const;

  // The password ("pwd", or "password"), never to be shown or kept.
  std::string Password() const;

  // Every pair in a canonical form (lower-case keys in order), the password
  // replaced by `replacement`: an identity of the string that can be kept
  // without keeping the password.
  std::string CanonicalWithPassword(std::string_view replacement) const;

 private:
  std::map<std::string, std::string> values_;  // lower-case key -> value
};

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_CONNECTION_STRING_H_
