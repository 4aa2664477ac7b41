// The admin listener of [server] admin_listen, apart from the site's
// address so that it can stay on loopback: GET /healthz answers 200 when the
// catalogue answers a trivial query and 503 (with the reason) when it does
// not; GET /metrics answers the counters of metrics.h in the Prometheus
// text format. One request per connection; anything else is 404 (405 for a
// method other than GET and HEAD).
#ifndef ZELVO_SERVER_ADMIN_LISTENER_H_
#define ZELVO_SERVER_ADMIN_LISTENER_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "server/io_threads.h"
#include "server/serving.h"

namespace zelvo {

class AdminListener : public std::enable_shared_from_this<AdminListener> {
 public:
  // Binds and listens at once; throws boost::system::system_error when it
  // cannot. serving must outlive the listener.
  AdminListener(IoThreads& io, const boost::asio::ip::tcp::endpoint& endpoint,
                const Serving& serving);

  boost::asio::ip::tcp::endpoint local_endpoint() const { return acceptor_.local_endpoint(); }

  void Start();
  void Stop();  // safe from any thread

 private:
  void Accept();

  IoThreads& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  const Serving& serving_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_ADMIN_LISTENER_H_
