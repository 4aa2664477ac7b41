// The Content-Type of a site file, chosen by its name's extension alone
// (without regard to case); the content is never sniffed. Text types carry
// the site's character set, gb2312.
#ifndef ZELVO_SERVER_CONTENT_TYPES_H_
#define ZELVO_SERVER_CONTENT_TYPES_H_

#include <string_view>

namespace zelvo {

// "image/gif" for "top1.gif"; "application/octet-stream" for a name with an
// unknown extension or none.
std::string_view ContentTypeFor(std::string_view file_name);

}  // namespace zelvo

#endif  // ZELVO_SERVER_CONTENT_TYPES_H_
