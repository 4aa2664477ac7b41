/*
 * Parses the text once, left to right, into a map sorted by lower-case key, from which the getters
 * and the canonical form read. Because of the sorting, strings that differ only in pair order, key
 * case or bracing give the same canonical text.
 */
#include "platform/connection_string.h"

#include "values/utf8.h"

namespace zelvo {

namespace {

bool IsPasswordKey(const std::string& key) { return key == "pwd" || key == "password"; }

}  // namespace

ConnectionString::ConnectionString(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t eq = text.find('=', i);
    const size_t semi = text.find(';', i);
    // In "a;b=1" the semicolon at 1 comes before the "=" at 3, so parsing resumes at 2 with "b".
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // A piece without "=" names nothing; skip it.
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = AsciiLower(TrimBlanks(text.substr(i, eq - i)));
    size_t j = eq + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    std::string value;
    if (j < text.size() && text[j] == '{') {
      for (++j; j < text.size(); ++j) {
        if (text[j] == '}') {
          // A doubled brace is one literal brace, a single one ends the value: "{a}}b}" gives
          // "a}b".
          if (j + 1 < text.size() && text[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += text[j];
      }
      const size_t end = text.find(';', j);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      const size_t end = text.find(';', j);
      // Blanks around an unbraced value are trimmed, while those inside braces are kept.
      value = std::string(TrimBlanks(text.substr(j, end == std::string_view::npos ? end : end - j)));
      i = end == std::string_view::npos ? text.size() : end + 1;
    }
    if (!key.empty()) values_[std::move(key)] = std::move(value);
  }
}

std::string ConnectionString::Get(std::string_view key) const {
  auto it = values_.find(AsciiLower(key));
  return it == values_.end() ? std::string() : it->second;
}

std::string ConnectionString::Password() const {
  // An empty "pwd" counts as absent, so "password" is tried.
  std::string pwd = Get("pwd");
  return pwd.empty() ? Get("password") : pwd;
}

std::string ConnectionString::CanonicalWithPassword(std::string_view replacement) const {
  std::string out;
  for (const auto& [key, value] : values_) {
    out += key;
    out += "={";
    // Braces are doubled in the replacement too, so no value can end its pair early.
    for (char c : IsPasswordKey(key) ? std::string(replacement) : value) {
      out += c;
      if (c == '}') out += '}';
    }
    out += "};";
  }
  return out;
}

}  // namespace zelvo
