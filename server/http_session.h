// One HTTP/1.1 connection: reads requests one after another (keep-alive; a
// pipelined request waits in the buffer until the answer before it is
// written), answers each through the Site on the thread that runs the
// handler, and writes the answers in order.
//
// All I/O is asynchronous, so a slow client holds no thread. The client has
// request_timeout to send one whole request (the wait for it included) and
// again to take one answer; when time runs out the connection is closed. A
// request whose header is too large is answered 431, a body too large 413,
// one that cannot be parsed 400, each followed by closing the connection.
// "Expect: 100-continue" is answered before the body is read. Whatever the
// Site throws becomes a 500 answer.
#ifndef ZELVO_SERVER_HTTP_SESSION_H_
#define ZELVO_SERVER_HTTP_SESSION_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>

#include "dispatch/http_types.h"
#include "server/access_log.h"
#include "server/connection_set.h"
#include "server/limits.h"
#include "server/site.h"

namespace zelvo {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // socket's executor should be a strand: the session's handlers never run
  // at the same time.
  HttpSession(boost::asio::ip::tcp::socket socket, const Site& site, const Limits& limits,
              AccessLog& log, ConnectionSet& connections);
  ~HttpSession();

  // Starts reading. The session should be in the connection set already; it
  // leaves the set when it is destroyed.
  void Start();

  // Safe from any thread: an idle connection closes now; a request in flight
  // is answered with "Connection: close" and then the connection closes.
  void Stop();

 private:
  using Parser = http::request_parser<http::string_body>;

  void ReadRequest();
  void OnHeader(boost::beast::error_code error);
  void ReadBody();
  void OnBody(boost::beast::error_code error);
  void OnReadError(boost::beast::error_code error);
  void Answer(HttpRequest request);
  void Reject(http::status status);
  void Send(HttpResponse response, const HttpRequest* logged);
  void OnWrite(bool close, boost::beast::error_code error);
  void Close();

  boost::beast::tcp_stream stream_;
  const Site& site_;
  const Limits& limits_;
  AccessLog& log_;
  ConnectionSet& connections_;
  Peer peer_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  HttpResponse response_;
  bool reading_ = false;  // a read of the next request is pending
  bool stopping_ = false;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_HTTP_SESSION_H_
