// The web server: one listening address, threads reading and writing the
// connections (io_threads.h), a separate pool of threads running the pages, an orderly
// stop on SIGINT or SIGTERM, a reload on SIGHUP and the logs reopened on
// SIGUSR1 (see live_site.h).
#ifndef ZELVO_SERVER_HTTP_SERVER_H_
#define ZELVO_SERVER_HTTP_SERVER_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <memory>
#include <optional>

#include "server/access_log.h"
#include "server/admin_listener.h"
#include "server/connection_set.h"
#include "server/io_threads.h"
#include "server/limits.h"
#include "server/listener.h"
#include "server/page_threads.h"
#include "server/serving.h"
#include "server/site.h"

namespace zelvo {

class HttpServer {
 public:
  // Binds the address, starts page_threads threads for the pages and starts
  // catching SIGINT and SIGTERM; throws boost::system::system_error when the
  // address cannot be bound. site, limits and log must outlive the server.
  // admin, when given, is the address of the admin listener
  // (admin_listener.h).
  HttpServer(LiveSite& site, const boost::asio::ip::tcp::endpoint& endpoint,
             const Limits& limits, AccessLog& log, unsigned page_threads, unsigned io_threads,
             std::optional<boost::asio::ip::tcp::endpoint> admin = std::nullopt);

  boost::asio::ip::tcp::endpoint local_endpoint() const { return listener_->local_endpoint(); }
  std::optional<boost::asio::ip::tcp::endpoint> admin_endpoint() const;

  // Serves the connections on the I/O threads, the calling one among them,
  // until SIGINT or SIGTERM arrives; then stops accepting, lets every
  // request in flight be answered, closes the idle connections and returns.
  // A handler that throws is reported on standard error and the thread goes
  // on serving.
  void Run();

 private:
  void WaitForReload();

  LiveSite& site_;
  IoThreads io_;
  boost::asio::signal_set signals_;
  boost::asio::signal_set reload_signals_;
  ConnectionSet connections_;
  Metrics metrics_;
  // After what a queued page's connection uses, so that it stops first.
  PageThreads pages_;
  Serving serving_;
  std::shared_ptr<Listener> listener_;
  std::shared_ptr<AdminListener> admin_;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_HTTP_SERVER_H_
