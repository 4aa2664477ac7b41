// Reads one request at a time out of a connection's input buffer, under the
// connection limits, and says how it must be answered when it is refused.
//
// The input buffer is bounded (ReadBufferBytes): the request line and header
// fields may take max_header_bytes, and the trailer fields of a chunked body
// count against the same limit, so no field, chunk line or trailer section
// can make a connection hold more than that; the trailer fields are then
// dropped, never joined to the header. Refusals:
//   400  a request that cannot be parsed, unsound framing or Host (see
//        request_framing.h)
//   413  a body over max_body_bytes
//   414  a request target over max_target_bytes
//   431  request line and header fields (trailers included) over
//        max_header_bytes
//   501  a transfer coding other than chunked
// A refused request is answered and its connection closed, since what
// follows it in the stream cannot be trusted to start a request.
#ifndef ZELVO_SERVER_REQUEST_READER_H_
#define ZELVO_SERVER_REQUEST_READER_H_

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/http_types.h"
#include "server/limits.h"

namespace zelvo {

class RequestReader {
 public:
  enum class Progress {
    kNeedMore,    // the buffer holds no whole request yet: read more into it
    kHeaderDone,  // the header is read and sound; the body follows
    kComplete,    // a whole request: Take() it
    kRefused,     // answer refusal() and close
  };

  explicit RequestReader(const Limits& limits);

  // The most a connection's input buffer may hold.
  static size_t ReadBufferBytes(const Limits& limits);

  // Starts reading the next request of the connection.
  void Reset();

  // Parses what the buffer holds and consumes it. kHeaderDone is given once
  // per request, when its header is complete; call again to read the body.
  Progress Parse(boost::beast::flat_buffer& buffer);

  // The client closed its side: the request in progress, if any, is given up.
  void EndOfInput() { parser_.reset(); }

  // Some bytes of a request have arrived, and it is not complete.
  bool Started() const;

  // The request's header once it is read whole (refused or not); else nullptr.
  const HttpRequest* Header() const;

  http::status refusal() const { return refusal_; }

  HttpRequest Take();

 private:
  Progress Refuse(http::status status);
  Progress OnError(boost::beast::error_code error, const boost::beast::flat_buffer& buffer);
  Progress CheckHeader();
  void DropTrailers();
  // 414 or 431 for a header that outgrew its limit.
  http::status HeaderTooLarge(const boost::beast::flat_buffer& buffer) const;

  const Limits& limits_;
  std::optional<http::request_parser<http::string_body>> parser_;
  size_t start_line_bytes_ = 0;  // the request line's, once the header is done
  // The header's fields of a chunked request, before any trailer.
  std::vector<std::pair<std::string, std::string>> header_fields_;
  bool header_given_ = false;
  http::status refusal_ = http::status::bad_request;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_REQUEST_READER_H_
