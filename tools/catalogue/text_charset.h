// The text of an answer from a remote source, made UTF-8: the charset named
// by its Content-Type, as resource sites declare it ("utf-8", "gbk",
// "gb2312", "big5" ...), converted by the C library's iconv.
#ifndef ZELVO_TOOLS_CATALOGUE_TEXT_CHARSET_H_
#define ZELVO_TOOLS_CATALOGUE_TEXT_CHARSET_H_

#include <string>
#include <string_view>

namespace zelvo {

// The charset parameter of a Content-Type value, lower-cased and unquoted;
// empty when there is none.
std::string CharsetOf(std::string_view content_type);

// bytes in charset (UTF-8 when charset is empty, as JSON is by default) as
// UTF-8, without a leading byte-order mark. Throws std::runtime_error naming
// the charset when it is unknown or bytes are not valid text in it.
std::string TextToUtf8(std::string_view bytes, std::string_view charset);

}  // namespace zelvo

#endif  // ZELVO_TOOLS_CATALOGUE_TEXT_CHARSET_H_
