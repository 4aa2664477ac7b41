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

// UTF-8 to GBK bytes, for a page. A character GBK cannot hold becomes a
// numeric character reference ("&#128512;"), never "?"; a stray byte (below)
// is shown as "&#65533;", the mark of an unreadable character.
std::string EncodeGbk(std::string_view utf8);

// Appends EncodeGbk(utf8) to out. Text cut before an ASCII byte converts
// piece by piece to the same bytes as whole: no character's UTF-8 form
// holds an ASCII byte.
void AppendEncodedGbk(std::string& out, std::string_view utf8);

// GBK bytes to UTF-8. A byte that is not part of a GBK character is kept as
// a stray byte: one of the private-use characters U+F780 to U+F7FF, which
// GBK does not hold, so that the value keeps its identity.
std::string DecodeGbk(std::string_view gbk);

// Percent-encodes the GBK form of utf8: every byte other than an ASCII letter
// or digit becomes "%" and two upper-case hexadecimal digits. A stray byte
// is encoded as the byte it was, so a link carries a request value back
// exactly as it came.
std::string PercentEncodeGbk(std::string_view utf8);

// Decodes "%XX" escapes (and "+" as a blank when plus_is_blank) into bytes,
// then reads the bytes as GBK. A malformed escape is kept as it stands.
std::string PercentDecodeGbk(std::string_view text, bool plus_is_blank);

// Escapes the four characters HTML gives meaning to: < > & ".
std::string HtmlEncode(std::string_view utf8);

}  // namespace zelvo

#endif  // ZELVO_VALUES_GBK_H_
