// HTTP dates (RFC 9110 section 5.6.7): the form the server writes in Date and
// Last-Modified, and the three forms a client may send in If-Modified-Since.
#ifndef ZELVO_SERVER_HTTP_DATE_H_
#define ZELVO_SERVER_HTTP_DATE_H_

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// "Sun, 06 Nov 1994 08:49:37 GMT" for the given UTC time.
std::string FormatHttpDate(std::time_t time);

// FormatHttpDate of the current time, formatted once a second per thread.
// The text stays valid until the calling thread's next call.
std::string_view HttpDateNow();

// Reads the preferred form, the obsolete RFC 850 form ("Sunday, 06-Nov-94
// 08:49:37 GMT") and the asctime form ("Sun Nov  6 08:49:37 1994").
// Anything else, or an impossible date, gives nullopt.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

}  // namespace zelvo

#endif  // ZELVO_SERVER_HTTP_DATE_H_
