// How a request's header says where its body ends, and the few header rules
// a server must enforce before reading on (RFC 9112 sections 3.2, 3.3, 6).
//
// A request is refused when its framing could be read two ways, since a
// proxy in front of this server might read it the other way and smuggle a
// second request inside the body: a Transfer-Encoding whose last coding is
// not "chunked", "chunked" given more than once, or any Transfer-Encoding
// in an HTTP/1.0 request is 400; a coding other than "chunked" (which this
// server does not decode) is 501. An HTTP/1.1 request needs exactly one
// Host field; none or several is 400.
#ifndef ZELVO_SERVER_REQUEST_FRAMING_H_
#define ZELVO_SERVER_REQUEST_FRAMING_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "dispatch/http_types.h"

namespace zelvo {

// The status a request with this header must be refused with, or nullopt
// when its framing and Host are sound.
std::optional<http::status> FramingFault(const HttpRequest& header);

// An absolute-form target ("http://host:port/path?query") becomes the
// origin form ("/path?query"), and its authority replaces the Host field,
// as RFC 9112 section 3.2.2 asks. Any other target is left alone.
void UseOriginForm(HttpRequest& request);

// The bytes the header fields take on the wire ("Name: value" and CRLF
// each), which trailer fields of a chunked body add to.
size_t FieldBytes(const HttpRequest& request);

}  // namespace zelvo

#endif  // ZELVO_SERVER_REQUEST_FRAMING_H_
