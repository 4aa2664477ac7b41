/*
 * Finds the charset named in a Content-Type value and converts text from it to UTF-8 with iconv.
 * CharsetOf returns the name in lower case, which is the form the comparisons in IconvName and
 * TextToUtf8 expect. UTF-8 input goes through iconv too, so invalid bytes are refused there as
 * well.
 */
#include "tools/catalogue/text_charset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "values/utf8.h"

namespace zelvo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A charset iconv reads as GBK's superset: the gb2312 label is what the
// sites send for GBK text, as browsers treat it.
std::string IconvName(const std::string& charset) {
  if (charset == "gb2312" || charset == "gbk" || charset == "x-gbk" || charset == "cp936") {
    return "GB18030";
  }
  return charset;
}

std::string Convert(std::string_view bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", IconvName(charset).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("the answer's charset \"" + charset + "\" is not known");
  }
  // A first guess, 36 bytes for 10 of input; the loop doubles it when iconv runs out of room.
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  size_t done = 0;
  while (in_left > 0) {
    // Worked out afresh on each pass, since resize may move the buffer. iconv itself advances in
    // and in_left, so conversion resumes where it stopped.
    char* outp = out.data() + done;
    size_t out_left = out.size() - done;
    const size_t rc = iconv(cd, &in, &in_left, &outp, &out_left);
    done = out.size() - out_left;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // Reached for invalid bytes and for a character cut off at the end.
    iconv_close(cd);
    throw std::runtime_error("the answer is not valid " + charset + " text at byte " +
                             std::to_string(bytes.size() - in_left));
  }
  iconv_close(cd);
  out.resize(done);
  return out;
}

}  // namespace

std::string CharsetOf(std::string_view content_type) {
  const std::string lower = AsciiLower(content_type);
  size_t at = 0;
  while ((at = lower.find("charset", at)) != std::string::npos) {
    size_t i = at + 7;
    while (i < lower.size() && lower[i] == ' ') ++i;
    if (i < lower.size() && lower[i] == '=') {
      ++i;
      while (i < lower.size() && lower[i] == ' ') ++i;
      const bool quoted = i < lower.size() && lower[i] == '"';
      if (quoted) ++i;
      size_t end = i;
      while (end < lower.size() && lower[end] != ';' && lower[end] != ' ' && lower[end] != '"') {
        ++end;
      }
      return lower.substr(i, end - i);
    }
    // Without an equals sign this was not the parameter, so the search goes on past it.
    at = i;
  }
  return "";
}

std::string TextToUtf8(std::string_view bytes, std::string_view charset) {
  const std::string name = charset.empty() ? "utf-8" : std::string(charset);
  std::string text = Convert(bytes, name == "utf8" ? "utf-8" : name);
  if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.erase(0, kByteOrderMark.size());
  }
  return text;
}

}  // namespace zelvo
