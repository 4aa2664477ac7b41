// Accepts connections on one address and hands each to an HttpSession on the
// next of the I/O threads (io_threads.h); a connection the connection set has no room for (over
// the server's limit, or its address's) is refused (see refusal.h) instead.
#ifndef ZELVO_SERVER_LISTENER_H_
#define ZELVO_SERVER_LISTENER_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <memory>

#include "server/io_threads.h"
#include "server/serving.h"

namespace zelvo {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds and listens at once; throws boost::system::system_error when it
  // cannot (the address is taken, or not one of this machine's).
  Listener(IoThreads& io, const boost::asio::ip::tcp::endpoint& endpoint,
           const Serving& serving);

  // The bound address; its port is the real one when port 0 was asked for.
  boost::asio::ip::tcp::endpoint local_endpoint() const { return acceptor_.local_endpoint(); }

  void Start();

  // Safe from any thread: stops accepting and closes the listening socket.
  void Stop();

 private:
  void Accept();
  void OnAccept(boost::beast::error_code error, boost::asio::ip::tcp::socket socket);

  IoThreads& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  const Serving& serving_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_LISTENER_H_
