#include "platform/password_mask.h"

#include <array>
#include <utility>

#include "values/utf8.h"

namespace zelvo {
namespace {

bool IsKeyByte(char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Where a value that is not braced ends: at the field separator, a blank or
// a quote that closes the message's own quoting.
bool EndsBareValue(char c) {
  return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\'' || c == '"' ||
         c == '}' || c == ']' || c == ')';
}

// The end of the value that starts at `begin` (just past "=" and blanks).
size_t ValueEnd(std::string_view text, size_t begin, std::string_view password) {
  if (begin < text.size() && text[begin] == '{') {
    for (size_t i = begin + 1; i < text.size(); ++i) {
      if (text[i] != '}') continue;
      if (i + 1 < text.size() && text[i + 1] == '}') {
        ++i;
        continue;
      }
      return i + 1;
    }
    return text.size();
  }
  // The known password may hold blanks or quotes of its own.
  if (!password.empty() && text.substr(begin).starts_with(password)) {
    const size_t end = begin + password.size();
    if (end == text.size() || EndsBareValue(text[end])) return end;
  }
  size_t end = begin;
  while (end < text.size() && !EndsBareValue(text[end])) ++end;
  return end;
}

// Masks the value of every pwd= and password= field.
std::string MaskFields(std::string_view text, std::string_view password) {
  std::string out;
  size_t copied = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && IsKeyByte(text[i - 1])) continue;
    size_t key_end = 0;
    for (std::string_view key : {std::string_view("password"), std::string_view("pwd")}) {
      if (EqualsIgnoreCase(text.substr(i, key.size()), key) &&
          (i + key.size() == text.size() || !IsKeyByte(text[i + key.size()]))) {
        key_end = i + key.size();
        break;
      }
    }
    if (key_end == 0) continue;
    size_t j = key_end;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j >= text.size() || text[j] != '=') continue;
    ++j;
    while (j < text.size() && text[j] == ' ') ++j;
    const size_t end = ValueEnd(text, j, password);
    if (end == j) continue;  // an empty password hides nothing
    out.append(text.substr(copied, j - copied)).append(kPasswordMask);
    copied = end;
    i = end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

// Masks the password where it stands between a pair of quotes.
std::string MaskQuoted(std::string text, std::string_view password) {
  if (password.empty()) return text;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kQuotes = {{
      {"'", "'"}, {"\"", "\""}, {"{", "}"}, {"[", "]"}, {"‘", "’"}, {"“", "”"}, {"«", "»"},
  }};
  for (const auto& [open, close] : kQuotes) {
    const std::string quoted = std::string(open) + std::string(password) + std::string(close);
    const std::string masked = std::string(open) + std::string(kPasswordMask) + std::string(close);
    for (size_t pos = 0; (pos = text.find(quoted, pos)) != std::string::npos;) {
      text.replace(pos, quoted.size(), masked);
      pos += masked.size();
    }
  }
  return text;
}

}  // namespace

std::string MaskPassword(std::string_view text, std::string_view password) {
  return MaskQuoted(MaskFields(text, password), password);
}

}  // namespace zelvo
