// Conversion between the component's UTF-8 text and the UTF-16 code units
// of the ODBC wide-character calls.
#ifndef ZELVO_PLATFORM_UTF16_H_
#define ZELVO_PLATFORM_UTF16_H_

#include <string>
#include <string_view>

namespace zelvo {

// Invalid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace zelvo

#endif  // ZELVO_PLATFORM_UTF16_H_
