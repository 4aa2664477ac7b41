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
  // When the client is already gone this fails without throwing, and the address becomes the
  // default 0.0.0.0.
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

const std::string& ContinueLine() {
  // The line is static because asio::buffer only points at the bytes, which must outlive the
  // asynchronous write.
  static const std::string line = "HTTP/1.1 100 Continue\r\n\r\n";
  return line;
}

}  // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, const Serving& serving)
    : stream_(std::move(socket)),
      serving_(serving),
      peer_(PeerOf(stream_.socket())),
      buffer_(RequestReader::ReadBufferBytes(serving.limits)),
      reader_(serving.limits) {}

HttpSession::~HttpSession() {
  MarkSending(false);
  serving_.connections.Remove(this, peer_.remote_address);
}

void HttpSession::Start() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    // Writes that cannot go on at once are left to the asynchronous write.
    beast::error_code ignored;
    self->stream_.socket().non_blocking(true, ignored);
    // An answer sent in pieces (AnswerWriter) ends in a short segment after
    // another; held back until the client acknowledges the one before, it
    // would wait for the client's delayed acknowledgement.
    self->stream_.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
    self->ReadRequest();
  });
}

void HttpSession::Stop() {
  stopping_ = true;
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    std::lock_guard lock(self->handoff_);
    // Only a read with no byte of a request yet is cancelled; ReadMore then sees the error and
    // closes. A connection further on is left alone and meets stopping_ in Send or, before its
    // next request, in ReadRequest.
    if (self->reading_ && !self->reader_.Started() && self->buffer_.size() == 0) {
      self->stream_.cancel();
    }
  });
}

void HttpSession::ReadRequest() {
  if (stopping_) return Close();
  reader_.Reset();
  reading_ = true;
  timing_ = false;
  stream_.expires_after(serving_.limits.request_timeout);  // covers the header and the body
  Parse();
}

void HttpSession::Parse() {
  // A pipelined request may be in the buffer already, so the clock starts here and not in
  // ReadMore. If a kept connection idles for 20 s before its next request arrives, those 20 s are
  // not counted.
  if (!timing_ && buffer_.size() > 0) {
    timing_ = true;
    request_start_ = std::chrono::steady_clock::now();
  }
  switch (reader_.Parse(buffer_)) {
    case RequestReader::Progress::kNeedMore:
      MarkSending(reader_.Started() || buffer_.size() > 0);
      return ReadMore();
    case RequestReader::Progress::kHeaderDone:
      if (!ExpectsContinue(*reader_.Header())) return Parse();
      asio::async_write(stream_, asio::buffer(ContinueLine()),
                        [self = shared_from_this()](beast::error_code error, size_t) {
                          if (error) return self->Close();
                          self->Parse();
                        });
      return;
    case RequestReader::Progress::kComplete:
      reading_ = false;
      MarkSending(false);
      return Answer(reader_.Take());
    case RequestReader::Progress::kRefused:
      reading_ = false;
      MarkSending(false);
      return Reject(reader_.refusal());
  }
}

void HttpSession::ReadMore() {
  // Asking the buffer for more than max_size throws, so the room shrinks as it fills: with a
  // maximum of 100000 and 80000 held, at most 20000 bytes are read.
  const size_t room = std::min<size_t>(buffer_.max_size() - buffer_.size(), 65536);
  stream_.async_read_some(buffer_.prepare(room), [self = shared_from_this()](
                                                     beast::error_code error, size_t read) {
    if (error) {
      // Timed out, cancelled, reset or closed by the client.
      self->reading_ = false;
      self->MarkSending(false);
      return self->Close();
    }
    self->buffer_.commit(read);
    self->Parse();
  });
}

HttpResponse HttpSession::Handle(const Site& site, const std::optional<std::string>& page) {
  try {
    return site.Answer(page, request_, peer_);
  } catch (...) {
    return StatusResponse(http::status::internal_server_error, request_);
  }
}

void HttpSession::Answer(HttpRequest request) {
  request_ = std::move(request);
  std::shared_ptr<const Site> site = serving_.site.Current();
  std::optional<std::string> page = site->PageOf(request_);
  metrics_label_ = page.value_or("other");
  // A site file is read here at once: it never queues behind pages.
  if (!page) return Send(Handle(*site, page), &request_);
  // A page runs on a page thread, which then sends its answer. The
  // connection's I/O thread counts the page as work to come, so that a
  // stopping server waits for it.
  auto home = asio::prefer(stream_.get_executor(), asio::execution::outstanding_work.tracked);
  serving_.pages.Post([self = shared_from_this(), site = std::move(site),
                       page = std::move(page), home = std::move(home)] {
    // The page runs before the lock is taken, so a slow page does not hold up Stop. The lock then
    // covers Send and, when the whole answer goes out at once, OnWrite and the start of the next
    // read as well.
    HttpResponse response = self->Handle(*site, page);
    std::lock_guard lock(self->handoff_);
    self->Send(std::move(response), &self->request_);
  });
}

void HttpSession::Reject(http::status status) {
  metrics_label_ = "other";
  const HttpRequest* header = reader_.Header();
  // Stands in when the reader has no header to give: it only shapes the answer, while the log
  // still gets the null pointer.
  HttpRequest plain(http::verb::get, "/", 11);
  HttpResponse response = StatusResponse(status, header ? *header : plain);
  response.keep_alive(false);
  Send(std::move(response), header);
}

void HttpSession::Send(HttpResponse response, const HttpRequest* logged) {
  if (stopping_) response.keep_alive(false);
  response.set(http::field::date, HttpDateNow());
  answered_ = AccessRecord::Of(peer_.remote_address, std::time(nullptr), logged,
                               response.result_int(), response.body().size());
  if (!timing_) request_start_ = std::chrono::steady_clock::now();
  response_ = std::move(response);
  const bool close = !response_.keep_alive();
  if (response_.body().HasFilePiece()) return SendPieces(close);
  serializer_.emplace(response_);
  if (beast::error_code error; WriteAtOnce(error)) return OnWrite(close, error);
  stream_.expires_after(serving_.limits.request_timeout);
  http::async_write(stream_, *serializer_,
                    [self = shared_from_this(), close](beast::error_code error, size_t) {
                      self->OnWrite(close, error);
                    });
}

void HttpSession::SendPieces(bool close) {
  pieces_.emplace(response_);
  if (beast::error_code error; pieces_->WriteAtOnce(stream_.socket().native_handle(), error)) {
    return OnWrite(close, error);
  }
  // The rest is copied as any answer's is: a connection that takes a long
  // answer only in parts is a slow one, whose wait costs more than the copy.
  rest_ = pieces_->Rest();
  stream_.expires_after(serving_.limits.request_timeout);
  asio::async_write(stream_, rest_,
                    [self = shared_from_this(), close](beast::error_code error, size_t) {
                      self->OnWrite(close, error);
                    });
}

bool HttpSession::WriteAtOnce(beast::error_code& error) {
  while (!serializer_->is_done()) {
    http::write_some(stream_.socket(), *serializer_, error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
      // The serializer remembers how much has gone out, so the asynchronous write continues at the
      // next byte.
      error = {};
      return false;
    }
    if (error) return true;
  }
  return true;
}

void HttpSession::OnWrite(bool close, beast::error_code error) {
  // An idle connection holds no answer. (Assigning an empty one would keep
  // the body's buffer.)
  serializer_.reset();
  pieces_.reset();
  rest_ = {};
  { const HttpResponse sent = std::move(response_); }
  const auto request_time = std::chrono::steady_clock::now() - request_start_;
  serving_.log.Record(answered_, request_time);
  serving_.metrics.Observe(metrics_label_, answered_.status, answered_.body_bytes, request_time);
  if (error || close) return Close();
  ReadRequest();
}

void HttpSession::MarkSending(bool sending) {
  // Only changes reach the connection set, so repeated calls from Parse for one request count it
  // once.
  if (sending == sending_) return;
  sending_ = sending;
  serving_.connections.SetSending(peer_.remote_address, sending);
}

void HttpSession::Close() {
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  // Closing a socket with unread input resets the connection, which can
  // destroy the answer just sent before the client reads it; so what the
  // client still sends is read and dropped, for a moment, until it closes.
  stream_.expires_after(std::chrono::seconds(2));
  Drain();
}

void HttpSession::Drain() {
  // The deadline set in Close is not renewed here, so a client that keeps sending is read for 2
  // seconds in all. Clearing first keeps the buffer from filling up.
  buffer_.clear();
  stream_.async_read_some(buffer_.prepare(std::min<size_t>(buffer_.max_size(), 4096)),
                          [self = shared_from_this()](beast::error_code error, size_t) {
                            if (!error) self->Drain();
                          });
}

}  // namespace zelvo
