/*
 * Keeps one asynchronous accept going and turns each socket it yields into a session or a refusal.
 * Accept and OnAccept follow each other in turn, with the retry timer between them after an error,
 * so an accept and a retry are not pending together. Start and Stop are dispatched to the
 * acceptor's executor, so they never run beside OnAccept.
 */
#include "server/listener.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core/error.hpp>

#include "platform/stderr_report.h"
#include "server/http_session.h"
#include "server/refusal.h"

namespace zelvo {

namespace asio = boost::asio;

Listener::Listener(IoThreads& io, const asio::ip::tcp::endpoint& endpoint,
                   const Serving& serving)
    : io_(io),
      acceptor_(io.first()),
      retry_(acceptor_.get_executor()),
      serving_(serving) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
}

void Listener::Start() {
  asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] { self->Accept(); });
}

void Listener::Stop() {
  asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::beast::error_code ignored;
    self->retry_.cancel();
    self->acceptor_.close(ignored);
  });
}

void Listener::Accept() {
  // The new socket belongs to the next context in turn, while OnAccept still runs on the
  // acceptor's; that is why HttpSession::Start dispatches to the socket's own executor.
  acceptor_.async_accept(io_.Next(),
                         [self = shared_from_this()](boost::beast::error_code error,
                                                     asio::ip::tcp::socket socket) {
                           self->OnAccept(error, std::move(socket));
                         });
}

void Listener::OnAccept(boost::beast::error_code error, asio::ip::tcp::socket socket) {
  // Stop closes the acceptor, which ends the pending accept with an error; without this check that
  // error would be reported and start another retry.
  if (!acceptor_.is_open()) return;
  if (error) {
    // Out of descriptors or memory, or an aborted handshake: try again
    // shortly rather than spin.
    ReportAtMostEvery("accept", std::chrono::seconds(10), "accept: " + error.message());
    retry_.expires_after(std::chrono::milliseconds(50));
    retry_.async_wait([self = shared_from_this()](boost::beast::error_code waited) {
      if (!waited) self->Accept();
    });
    return;
  }
  auto session = std::make_shared<HttpSession>(std::move(socket), serving_);
  switch (serving_.connections.Add(session, session->remote_address(), serving_.limits)) {
    case ConnectionSet::Admission::kAdmitted:
      session->Start();
      break;
    case ConnectionSet::Admission::kFull:
      RefuseConnection(session->TakeSocket(), serving_.limits.request_timeout);
      break;
    case ConnectionSet::Admission::kStopping:
      break;
  }
  Accept();
}

}  // namespace zelvo
