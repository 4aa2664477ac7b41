// Turns a page's ended Response into the HTTP response sent to the browser.
//
// The body is taken from the response as GBK; the content type is
// "text/html; charset=gb2312"; each cookie becomes a Set-Cookie with path /
// and HttpOnly; a redirect becomes 302 with Location. The status is the one
// the page set (200 unless it set another); 503, which a page gives when
// the catalogue cannot be reached, carries Retry-After.
#ifndef ZELVO_DISPATCH_RESPONSE_BINDING_H_
#define ZELVO_DISPATCH_RESPONSE_BINDING_H_

#include "dispatch/http_types.h"
#include "platform/response.h"

namespace zelvo {

HttpResponse BindResponse(Response& response, const HttpRequest& request);

// The status line, the Server field and the request's keep-alive; no body.
HttpResponse StartResponse(http::status status, const HttpRequest& request);

// A short HTML answer for an HTTP status of the server's own (404, 500 ...).
HttpResponse StatusResponse(http::status status, const HttpRequest& request);

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_RESPONSE_BINDING_H_
