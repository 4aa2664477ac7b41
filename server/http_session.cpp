#include "server/http_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>
#include <ctime>

#include "dispatch/response_binding.h"
#include "server/http_date.h"
#include "values/utf8.h"

namespace zelvo {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

Peer PeerOf(const asio::ip::tcp::socket& socket) {
  Peer peer;
  boost::system::error_code ignored;
  const auto remote = socket.remote_endpoint(ignored);
  const auto local = socket.local_endpoint(ignored);
  peer.remote_address = remote.address().to_string();
  peer.server_name = local.address().to_string();
  peer.server_port = local.port();
  return peer;
}

bool ExpectsContinue(const HttpRequest& request) {
  const auto it = request.find(http::field::expect);
  return it != request.end() && EqualsIgnoreCase(it->value(), "100-continue");
}

// HTTP/1.1 requires a Host field (RFC 9112 section 3.2).
bool MissingHost(const HttpRequest& request) {
  return request.version() >= 11 && request.find(http::field::host) == request.end();
}

const std::string& ContinueLine() {
  static const std::string line = "HTTP/1.1 100 Continue\r\n\r\n";
  return line;
}

}  // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, const Site& site, const Limits& limits,
                         AccessLog& log, ConnectionSet& connections)
    : stream_(std::move(socket)),
      site_(site),
      limits_(limits),
      log_(log),
      connections_(connections),
      peer_(PeerOf(stream_.socket())) {}

HttpSession::~HttpSession() { connections_.Remove(this); }

void HttpSession::Start() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
}

void HttpSession::Stop() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    self->stopping_ = true;
    if (self->reading_ && !self->parser_->got_some() && self->buffer_.size() == 0) {
      self->stream_.cancel();
    }
  });
}

void HttpSession::ReadRequest() {
  if (stopping_) return Close();
  parser_.emplace();
  parser_->header_limit(limits_.max_header_bytes);
  parser_->body_limit(limits_.max_body_bytes);
  reading_ = true;
  stream_.expires_after(limits_.request_timeout);  // covers the header and the body
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, size_t) {
                            self->OnHeader(error);
                          });
}

void HttpSession::OnHeader(beast::error_code error) {
  if (error) return OnReadError(error);
  if (MissingHost(parser_->get())) {
    reading_ = false;
    return Reject(http::status::bad_request);
  }
  if (!ExpectsContinue(parser_->get()) || parser_->is_done()) return ReadBody();
  asio::async_write(stream_, asio::buffer(ContinueLine()),
                    [self = shared_from_this()](beast::error_code error, size_t) {
                      if (error) return self->Close();
                      self->ReadBody();
                    });
}

void HttpSession::ReadBody() {
  if (parser_->is_done()) return OnBody({});
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, size_t) {
                     self->OnBody(error);
                   });
}

void HttpSession::OnBody(beast::error_code error) {
  if (error) return OnReadError(error);
  reading_ = false;
  Answer(parser_->release());
}

void HttpSession::OnReadError(beast::error_code error) {
  reading_ = false;
  if (error == http::error::header_limit) return Reject(http::status::request_header_fields_too_large);
  if (error == http::error::body_limit) return Reject(http::status::payload_too_large);
  const bool client_went_away =
      error == http::error::end_of_stream || error == http::error::partial_message;
  if (error.category() == http::make_error_code(http::error::bad_target).category() &&
      !client_went_away) {
    return Reject(http::status::bad_request);
  }
  Close();  // timed out, cancelled, reset or closed by the client
}

void HttpSession::Answer(HttpRequest request) {
  HttpResponse response;
  try {
    response = site_.Handle(request, peer_);
  } catch (...) {
    response = StatusResponse(http::status::internal_server_error, request);
  }
  Send(std::move(response), &request);
}

void HttpSession::Reject(http::status status) {
  const HttpRequest* header = parser_->is_header_done() ? &parser_->get() : nullptr;
  HttpRequest plain(http::verb::get, "/", 11);
  HttpResponse response = StatusResponse(status, header ? *header : plain);
  response.keep_alive(false);
  Send(std::move(response), header);
}

void HttpSession::Send(HttpResponse response, const HttpRequest* logged) {
  if (stopping_) response.keep_alive(false);
  response.set(http::field::date, FormatHttpDate(std::time(nullptr)));
  log_.Record(peer_.remote_address, logged, response.result_int(), response.body().size());
  response_ = std::move(response);
  const bool close = !response_.keep_alive();
  stream_.expires_after(limits_.request_timeout);
  http::async_write(stream_, response_,
                    [self = shared_from_this(), close](beast::error_code error, size_t) {
                      self->OnWrite(close, error);
                    });
}

void HttpSession::OnWrite(bool close, beast::error_code error) {
  if (error || close) return Close();
  ReadRequest();
}

void HttpSession::Close() {
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace zelvo
