/*
 * Answers a connection with a 503 without reading from it, then lets the socket go once the write
 * has ended.
 */
#include "server/refusal.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>

#include "dispatch/response_binding.h"

namespace zelvo {

void RefuseConnection(boost::asio::ip::tcp::socket socket, std::chrono::seconds timeout) {
  struct Refusal {
    boost::beast::tcp_stream stream;
    HttpResponse response;
  };
  const HttpRequest plain(http::verb::get, "/", 11);
  // Shared ownership keeps stream and response alive after this function returns; the write's
  // handler holds the last reference, and releasing it closes the socket.
  auto refusal = std::make_shared<Refusal>(Refusal{
      boost::beast::tcp_stream(std::move(socket)),
      StatusResponse(http::status::service_unavailable, plain)});
  refusal->response.keep_alive(false);
  refusal->response.set(http::field::retry_after, "1");
  // The deadline covers only operations started after it.
  refusal->stream.expires_after(timeout);
  http::async_write(refusal->stream, refusal->response,
                    [refusal](boost::beast::error_code, size_t) {
                      boost::beast::error_code ignored;
                      refusal->stream.socket().shutdown(
                          boost::asio::ip::tcp::socket::shutdown_send, ignored);
                    });
}

}  // namespace zelvo
