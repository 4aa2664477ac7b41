/*
 * Accepts connections on the admin address, answers one health or metrics request on each and
 * closes it. The listener keeps one accept pending at a time, and each accepted socket becomes a
 * session that reads, decides and writes through a chain of asynchronous handlers. A health check
 * leaves the I/O side for a page thread and returns to the socket's executor before its answer is
 * written. Handlers capture shared pointers to their object, so both classes must be owned by a
 * shared_ptr before Start is called.
 */
#include "server/admin_listener.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <stdexcept>

#include "dispatch/catalogue_probe.h"

namespace zelvo {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr auto kTimeout = std::chrono::seconds(10);

class AdminSession : public std::enable_shared_from_this<AdminSession> {
 public:
  AdminSession(asio::ip::tcp::socket socket, const Serving& serving)
      : stream_(std::move(socket)), serving_(serving) {}

  void Start() {
    // The limits have to be set before the read begins. With a body limit of 0, a request that
    // announces a body fails the read and is closed without an answer.
    parser_.header_limit(8192);
    parser_.body_limit(0);
    stream_.expires_after(kTimeout);
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                       if (error) return self->Close();
                       self->Answer();
                     });
  }

 private:
  void Answer() {
    const HttpRequest& request = parser_.get();
    const std::string_view target = request.target();
    // Without a '?' find gives npos and the whole target remains; "/healthz?x=1" becomes
    // "/healthz".
    const std::string_view path = target.substr(0, target.find('?'));
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      HttpResponse res = Plain(http::status::method_not_allowed, "GET or HEAD only\n");
      res.set(http::field::allow, "GET, HEAD");
      return Send(std::move(res));
    }
    if (path == "/metrics") {
      HttpResponse res = Plain(http::status::ok, serving_.metrics.Text(serving_.connections.size()));
      res.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
      return Send(std::move(res));
    }
    if (path != "/healthz") return Send(Plain(http::status::not_found, "not found\n"));
    // The probe may wait on the database: it runs on a page thread.
    auto home = asio::prefer(stream_.get_executor(), asio::execution::outstanding_work.tracked);
    // The tracked executor counts as outstanding work, so the I/O side does not run dry while no
    // socket operation is pending. The captured self keeps the parser alive too, which Plain still
    // reads.
    serving_.pages.Post([self = shared_from_this(), home = std::move(home)] {
      const std::string why = ProbeCatalogue(self->serving_.site.Current()->settings());
      HttpResponse res = why.empty()
                             ? self->Plain(http::status::ok, "ok\n")
                             : self->Plain(http::status::service_unavailable,
                                           "catalogue does not answer: " + why + "\n");
      // The stream is not thread-safe, so the write starts on its own executor, not on the page
      // thread.
      asio::dispatch(home, [self, res = std::move(res)]() mutable { self->Send(std::move(res)); });
    });
  }

  HttpResponse Plain(http::status status, std::string body) const {
    HttpResponse res(status, parser_.get().version());
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(false);
    res.body() = std::move(body);
    // Content-Length is computed from the full body here. Clearing the body for HEAD has to come
    // afterwards, so that the header still tells the length a GET would have.
    res.prepare_payload();
    if (parser_.get().method() == http::verb::head) res.body().clear();
    return res;
  }

  void Send(HttpResponse response) {
    // async_write keeps only a reference, so the message must live in the session until the
    // handler runs. The deadline is set anew because the one set for the read may have run down
    // during the probe.
    response_ = std::move(response);
    stream_.expires_after(kTimeout);
    http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code, size_t) {
      self->Close();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  }

  beast::tcp_stream stream_;
  const Serving& serving_;
  beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  HttpResponse response_;
};

}  // namespace

AdminListener::AdminListener(IoThreads& io, const asio::ip::tcp::endpoint& endpoint,
                             const Serving& serving)
    : io_(io), acceptor_(io.first()), retry_(acceptor_.get_executor()), serving_(serving) {
  try {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
  } catch (const boost::system::system_error& e) {
    throw std::runtime_error("cannot listen on the admin address " +
                             endpoint.address().to_string() + ":" +
                             std::to_string(endpoint.port()) + ": " + e.code().message());
  }
}

void AdminListener::Start() {
  asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] { self->Accept(); });
}

void AdminListener::Stop() {
  asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
    beast::error_code ignored;
    self->retry_.cancel();
    self->acceptor_.close(ignored);
  });
}

void AdminListener::Accept() {
  acceptor_.async_accept(io_.Next(), [self = shared_from_this()](
                                                     beast::error_code error,
                                                     asio::ip::tcp::socket socket) {
    // Stop closes the acceptor, which completes the pending accept with an error; testing this
    // first ends the loop instead of arming the retry timer.
    if (!self->acceptor_.is_open()) return;
    if (!error) {
      std::make_shared<AdminSession>(std::move(socket), self->serving_)->Start();
      return self->Accept();
    }
    // Out of descriptors, or an aborted handshake: try again shortly rather
    // than spin.
    self->retry_.expires_after(std::chrono::milliseconds(100));
    self->retry_.async_wait([self](beast::error_code waited) {
      if (!waited) self->Accept();
    });
  });
}

}  // namespace zelvo
