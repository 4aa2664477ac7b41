#include "server/http_server.h"

#include <csignal>
#include <exception>
#include <thread>
#include <vector>

#include "platform/stderr_report.h"

namespace zelvo {
namespace {

void RunLoop(boost::asio::io_context& io) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (const std::exception& e) {
      ReportAtMostEvery("handler", std::chrono::seconds(10), std::string("request handler failed: ") + e.what());
    } catch (...) {
      ReportAtMostEvery("handler", std::chrono::seconds(10), "request handler failed");
    }
  }
}

}  // namespace

HttpServer::HttpServer(LiveSite& site, const boost::asio::ip::tcp::endpoint& endpoint,
                       const Limits& limits, AccessLog& log, unsigned page_threads,
                       std::optional<boost::asio::ip::tcp::endpoint> admin)
    : site_(site),
      pages_(page_threads),
      signals_(io_, SIGINT, SIGTERM),
      reload_signals_(io_, SIGHUP, SIGUSR1),
      serving_{site, limits, log, connections_, metrics_, pages_},
      listener_(std::make_shared<Listener>(io_, endpoint, serving_)) {
  if (admin) admin_ = std::make_shared<AdminListener>(io_, *admin, serving_);
}

std::optional<boost::asio::ip::tcp::endpoint> HttpServer::admin_endpoint() const {
  if (!admin_) return std::nullopt;
  return admin_->local_endpoint();
}

HttpServer::~HttpServer() {
  pages_.stop();
  pages_.join();
}

void HttpServer::Run(unsigned io_threads) {
  signals_.async_wait([this](boost::system::error_code error, int) {
    if (error) return;
    reload_signals_.cancel();
    if (admin_) admin_->Stop();
    listener_->Stop();
    connections_.StopAll();
  });
  WaitForReload();
  listener_->Start();
  if (admin_) admin_->Start();

  std::vector<std::thread> pool;
  for (unsigned i = 1; i < io_threads; ++i) pool.emplace_back([this] { RunLoop(io_); });
  RunLoop(io_);
  for (auto& thread : pool) thread.join();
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
    WaitForReload();
  });
}

}  // namespace zelvo
