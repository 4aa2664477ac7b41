/*
 * Reduces a source's HTML to plain text and hands it back in two forms. PlainLines walks the input
 * once, dropping tags, decoding references and gathering characters into lines; PlainLine joins
 * those lines into one, and DescriptionMarkup escapes each and sets <br> between them. Decoding
 * can bring back < and >, so both do their removing or escaping after it.
 */
#include "tools/catalogue/collect_text.h"

#include <array>
#include <utility>
#include <vector>

#include "values/gbk.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

// Tags after which the text goes on on a new line.
constexpr std::array<std::string_view, 8> kLineTags = {"br",   "p",  "/p", "div",
                                                       "/div", "li", "tr", "h"};

constexpr std::array<std::pair<std::string_view, char32_t>, 14> kNamedReferences = {{
    {"amp", U'&'},
    {"lt", U'<'},
    {"gt", U'>'},
    {"quot", U'"'},
    {"apos", U'\''},
    {"nbsp", U' '},
    {"middot", U'·'},
    {"hellip", U'…'},
    {"mdash", U'—'},
    {"ndash", U'–'},
    {"ldquo", U'“'},
    {"rdquo", U'”'},
    {"lsquo", U'‘'},
    {"rsquo", U'’'},
}};

// The character a reference stands for (text after '&' up to ';'), or 0.
char32_t Reference(std::string_view name) {
  if (name.starts_with("#")) {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Seven digits at most keep the value well inside 32 bits, even in hex.
    if (digits.empty() || digits.size() > 7) return 0;
    char32_t value = 0;
    for (const char c : digits) {
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return 0;
      }
      value = value * (hex ? 16 : 10) + d;
    }
    // Surrogates and values above 0x10FFFF are not characters. Zero is refused too, because 0 is
    // the answer for no reference.
    const bool valid = value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    return valid ? value : 0;
  }
  for (const auto& [text, c] : kNamedReferences) {
    if (name == text) return c;
  }
  return 0;
}

// Whether the tag starting at html[i] ('<') is a <script> or <style>, whose
// content is not text; gives the closing tag to skip to.
std::string_view HiddenContentEnd(std::string_view tag_name) {
  const std::string name = AsciiLower(tag_name);
  // The end is given without its '>', so "</script >" is found as well.
  if (name == "script") return "</script";
  if (name == "style") return "</style";
  return {};
}

bool IsLineTag(std::string_view tag_name) {
  const std::string name = AsciiLower(tag_name);
  for (const std::string_view line : kLineTags) {
    if (name == line ||
        (line == "h" && name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
      return true;
    }
  }
  return false;
}

// The lines of plain text in html, each without outer blanks, empty ones left out.
std::vector<std::string> PlainLines(std::string_view html) {
  std::vector<std::string> lines;
  std::string line;
  bool blank = false;  // a blank is owed before the next character
  auto end_line = [&] {
    // A moved-from string has no known content, hence the clear below.
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    blank = false;
  };
  auto put = [&](char32_t c) {
    if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) return end_line();
    if (c == U'\t' || c == U' ' || c == 0xA0 || c == 0x3000 || c < 0x20 ||
        (c >= 0x7F && c < 0xA0)) {
      // A run of blanks becomes one, written only when another character follows. Blanks at the
      // start of a line are thus never owed, and end_line forgets those at its end.
      blank = !line.empty();
      return;
    }
    if (c == 0xFEFF || c == 0xFFFD || (c >= 0x200B && c <= 0x200F)) return;
    if (blank) line += ' ';
    blank = false;
    AppendUtf8(line, c);
  };

  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const size_t close = html.find('>', i);
      if (close == std::string_view::npos) break;  // a cut tag: nothing after it is text
      std::string_view tag = html.substr(i + 1, close - i - 1);
      // The search starts after a leading slash, so "</p>" keeps the name "/p" while "<br/>" gives
      // "br".
      const size_t name_end = tag.find_first_of(" \t\r\n/>", tag.starts_with("/") ? 1 : 0);
      const std::string_view name = tag.substr(0, name_end);
      i = close + 1;
      if (const std::string_view end = HiddenContentEnd(name); !end.empty()) {
        // The offset is found in a lowered copy but used on html, which relies on AsciiLower
        // keeping the length. Without a closing tag the rest of the input is dropped.
        const size_t at = AsciiLower(html.substr(i)).find(end);
        i = at == std::string::npos ? html.size() : html.find('>', i + at);
        i = i == std::string_view::npos ? html.size() : i + 1;
      } else if (IsLineTag(name)) {
        end_line();
      }
      continue;
    }
    if (html[i] == '&') {
      // Ten leaves room for nine characters between '&' and ';', just what "#x" and seven digits
      // take.
      const size_t semicolon = html.find(';', i);
      if (semicolon != std::string_view::npos && semicolon - i <= 10) {
        // A decoded character goes straight to put and is not scanned again, so "&lt;b&gt;"
        // becomes the text <b>, not a tag. An unknown reference stays as written, from its '&' on.
        if (const char32_t c = Reference(html.substr(i + 1, semicolon - i - 1))) {
          put(c);
          i = semicolon + 1;
          continue;
        }
      }
    }
    put(NextCodePoint(html, i));
  }
  end_line();
  return lines;
}

}  // namespace

std::string PlainLine(std::string_view html, size_t max_chars) {
  std::string joined;
  for (const std::string& line : PlainLines(html)) {
    if (!joined.empty()) joined += ' ';
    for (const char c : line) {
      // Going byte by byte is sound in UTF-8, where these ASCII values do not occur inside longer
      // characters.
      if (c != '<' && c != '>' && c != '"') joined += c;
    }
  }
  return FirstCodePoints(TrimBlanks(joined), max_chars);
}

std::string DescriptionMarkup(std::string_view html, size_t max_chars) {
  std::string markup;
  size_t left = max_chars;
  for (const std::string& line : PlainLines(html)) {
    if (left == 0) break;
    // Only text counts against the limit, not <br> or the escapes: with a limit of 5, lines abc
    // and defg give abc<br>de. Cutting before escaping keeps an escape from being split.
    const std::string text = FirstCodePoints(line, left);
    left -= CodePointCount(text);
    if (!markup.empty()) markup += "<br>";
    markup += HtmlEncode(text);
  }
  return markup;
}

}  // namespace zelvo
