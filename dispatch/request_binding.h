// Turns an HTTP request into the page's Request object.
//
// Query string and URL-encoded form fields are percent-decoded and read as
// GBK, "+" as a blank; cookie values likewise. The server variables are the
// CGI-style ones (REQUEST_METHOD, QUERY_STRING, SCRIPT_NAME, REMOTE_ADDR,
// SERVER_NAME, SERVER_PORT) and HTTP_<NAME> for every header.
#ifndef ZELVO_DISPATCH_REQUEST_BINDING_H_
#define ZELVO_DISPATCH_REQUEST_BINDING_H_

#include <memory>
#include <string_view>

#include "dispatch/http_types.h"
#include "platform/request.h"

namespace zelvo {

std::shared_ptr<Request> BindRequest(const HttpRequest& request, const Peer& peer);

// Splits "a=1&b=2" into decoded pairs.
Request::Pairs ParseUrlEncoded(std::string_view text);

// Splits a Cookie header "a=1; b=2" into decoded pairs.
Request::Pairs ParseCookieHeader(std::string_view header);

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_REQUEST_BINDING_H_
