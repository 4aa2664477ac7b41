/*
 * Ties the listeners, the connections and the page threads into one server and steers them by
 * signals. Both signal sets wait on the first I/O context, where the listener accepts too, so the
 * handlers of a stop, a reload and an accept never overlap. Run arms both waits before it starts
 * accepting.
 */
#include "server/http_server.h"

#include <csignal>

namespace zelvo {
HttpServer::HttpServer(LiveSite& site, const boost::asio::ip::tcp::endpoint& endpoint,
                       const Limits& limits, AccessLog& log, unsigned page_threads,
                       unsigned io_threads, std::optional<boost::asio::ip::tcp::endpoint> admin)
    : site_(site),
      io_(io_threads),
      signals_(io_.first(), SIGINT, SIGTERM),
      reload_signals_(io_.first(), SIGHUP, SIGUSR1),
      pages_(page_threads),
      serving_{site, limits, log, connections_, metrics_, pages_},
      listener_(std::make_shared<Listener>(io_, endpoint, serving_)) {
  if (admin) admin_ = std::make_shared<AdminListener>(io_, *admin, serving_);
}

std::optional<boost::asio::ip::tcp::endpoint> HttpServer::admin_endpoint() const {
  if (!admin_) return std::nullopt;
  return admin_->local_endpoint();
}

void HttpServer::Run() {
  signals_.async_wait([this](boost::system::error_code error, int) {
    if (error) return;
    // A pending wait counts as work, so a reload wait left armed would keep the first context
    // running and Run would not return.
    reload_signals_.cancel();
    if (admin_) admin_->Stop();
    listener_->Stop();
    connections_.StopAll();
    io_.Release();
  });
  WaitForReload();
  listener_->Start();
  if (admin_) admin_->Start();
  io_.Run();
}

void HttpServer::WaitForReload() {
  reload_signals_.async_wait([this](boost::system::error_code error, int signal) {
    if (error) return;
    // Reading the file and opening the logs is short work; the other
    // connection threads go on serving meanwhile.
    if (signal == SIGHUP) {
      site_.Reload();
    } else {
      site_.ReopenLogs();
    }
    // A wait reports one signal only, so it is armed again after each.
    WaitForReload();
  });
}

}  // namespace zelvo
