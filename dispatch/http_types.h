// The HTTP message types the site answers with, and what the connection
// tells about the two ends.
#ifndef ZELVO_DISPATCH_HTTP_TYPES_H_
#define ZELVO_DISPATCH_HTTP_TYPES_H_

#include <boost/beast/http.hpp>
#include <string>

#include "dispatch/answer_body.h"

namespace zelvo {

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<AnswerBody>;

struct Peer {
  std::string remote_address = "127.0.0.1";
  std::string server_name = "127.0.0.1";
  unsigned server_port = 80;
};

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_HTTP_TYPES_H_
