// Conversion between the component's UTF-8 text and GBK (code page 936), the
// character set the pages declare as gb2312 and browsers send back.
//
// The tables are built once from the C library's CP936 converter on first use
// and are read-only afterwards, so every function here is safe from any thread.
#ifndef ZELVO_VALUES_GBK_H_
#define ZELVO_VALUES_GBK_H_

#include <string>
#include <string_view>

namespace zelvo {

// UTF-8 to GBK bytes. A character GBK cannot hold becomes a numeric character
// reference ("&#128512;"), never "?".
std::string EncodeGbk(std::string_view utf8);

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string DecodeGbk(std::string_view gbk);

// Percent-encodes the GBK form of utf8: every byte other than an ASCII letter
// or digit becomes "%" and two upper-case hexadecimal digits.
std::string PercentEncodeGbk(std::string_view utf8);

// Decodes "%XX" escapes (and "+" as a blank when plus_is_blank) into bytes,
// then reads the bytes as GBK. A malformed escape is kept as it stands.
std::string PercentDecodeGbk(std::string_view text, bool plus_is_blank);

// Escapes the four characters HTML gives meaning to: < > & ".
std::string HtmlEncode(std::string_view utf8);

}  // namespace zelvo

#endif  // ZELVO_VALUES_GBK_H_
