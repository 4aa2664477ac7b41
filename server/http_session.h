// One HTTP/1.1 connection: reads requests one after another (keep-alive; a
// pipelined request waits in the buffer until the answer before it is
// written), has each page answered by the Site on the page threads (a site
// file on the connection's own thread), and writes the answers in order.
//
// The page thread that made an answer also writes it, as far as the socket
// takes it without waiting, and starts the read of the next request; only
// what is left of a long answer goes back to the connection's thread to be
// written. Shared pieces of an answer kept in files are sent from them
// (AnswerWriter). An answer is let go as soon as it has gone out.
//
// All I/O is asynchronous, so a slow client holds no thread. The client has
// request_timeout to send one whole request (the wait for it included) and
// again to take one answer; when time runs out the connection is closed. A
// request the RequestReader refuses is answered with its status (400, 413,
// 414, 431, 501) and the connection closed. "Expect: 100-continue" is
// answered before the body is read. Whatever the Site throws becomes a 500
// answer.
#ifndef ZELVO_SERVER_HTTP_SESSION_H_
#define ZELVO_SERVER_HTTP_SESSION_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dispatch/http_types.h"
#include "server/answer_writer.h"
#include "server/request_reader.h"
#include "server/serving.h"

namespace zelvo {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // socket's executor should run one handler at a time (a strand, or an
  // io_context run by one thread).
  HttpSession(boost::asio::ip::tcp::socket socket, const Serving& serving);
  ~HttpSession();

  const std::string& remote_address() const { return peer_.remote_address; }

  // The connection back, for a session that never started (one the
  // connection set had no room for).
  boost::asio::ip::tcp::socket TakeSocket() { return stream_.release_socket(); }

  // Starts reading. The session should be in the connection set already; it
  // leaves the set when it is destroyed.
  void Start();

  // Safe from any thread: an idle connection closes now; a request in flight
  // is answered with "Connection: close" and then the connection closes.
  void Stop();

 private:
  void ReadRequest();
  void Parse();
  void ReadMore();
  void Answer(HttpRequest request);
  // The site's answer to request_ (500 when it throws).
  HttpResponse Handle(const Site& site, const std::optional<std::string>& page);
  void Reject(http::status status);
  void Send(HttpResponse response, const HttpRequest* logged);
  // Writes what the socket takes now; true when the answer is done with
  // (all of it written, or the connection failed: error says which).
  bool WriteAtOnce(boost::beast::error_code& error);
  // Send for an answer with pieces kept in files.
  void SendPieces(bool close);
  void OnWrite(bool close, boost::beast::error_code error);
  void MarkSending(bool sending);
  void Close();
  void Drain();

  boost::beast::tcp_stream stream_;
  const Serving& serving_;
  Peer peer_;
  boost::beast::flat_buffer buffer_;
  RequestReader reader_;
  HttpRequest request_;  // the request being answered
  std::chrono::steady_clock::time_point request_start_;  // its first byte
  bool timing_ = false;  // request_start_ is set for the request being read
  AccessRecord answered_;  // logged once the answer has gone out
  std::string metrics_label_;  // what the metrics count the answer under
  HttpResponse response_;
  std::optional<http::response_serializer<AnswerBody>> serializer_;  // of response_
  std::optional<AnswerWriter> pieces_;  // of response_, instead
  std::vector<boost::asio::const_buffer> rest_;  // what pieces_ left to write
  bool reading_ = false;  // a read of the next request is pending
  bool sending_ = false;  // counted as sending a request in the connection set
  std::atomic<bool> stopping_ = false;
  // Held by a page thread from its answer to the start of the next read (or
  // of the rest of the write), and by Stop, so that Stop never acts on the
  // connection while a page thread does.
  std::mutex handoff_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_HTTP_SESSION_H_
