/*
 * Performs a GET in three nested layers: Fetch follows redirects, FetchWithRetries repeats the
 * request to one address, and RunAttempt drives a single connection as a coroutine until it ends.
 * Inside an attempt, failures travel as AttemptFailure or as Boost system errors, which Describe
 * turns into AttemptFailure with a verdict on retrying. They become FetchError only once no
 * further attempt is due. One TLS context serves all hops and attempts of a Fetch, while each
 * attempt opens its own connection.
 */
#include "tools/catalogue/http_fetch.h"

// Before Asio's awaitable.hpp, which uses std::exchange without it.
// clang-format off
#include <utility>
// clang-format on

#include <openssl/ssl.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <exception>
#include <optional>
#include <thread>

#include "tools/catalogue/text_charset.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

constexpr size_t kHeaderLimit = 64 * 1024;

// An http:// or https:// address split for the connection and the request.
struct Url {
  bool tls = false;
  std::string authority;  // as written: the Host header
  std::string host;       // without the brackets of an IPv6 address
  std::string port;
  std::string target;  // path and query, at least "/"

  std::string Text() const { return (tls ? "https://" : "http://") + authority + target; }
};

[[noreturn]] void Fail(const std::string& url, const std::string& why) {
  throw FetchError("GET " + url + ": " + why);
}

Url ParseUrl(const std::string& text) {
  Url url;
  const std::string lower = AsciiLower(text.substr(0, 8));
  size_t rest;
  if (lower.starts_with("https://")) {
    url.tls = true;
    rest = 8;
  } else if (lower.starts_with("http://")) {
    rest = 7;
  } else {
    Fail(text, "only http:// and https:// addresses can be fetched");
  }
  const size_t slash = text.find_first_of("/?#", rest);
  url.authority = text.substr(rest, slash == std::string::npos ? std::string::npos : slash - rest);
  url.target = slash == std::string::npos ? "/" : text.substr(slash);
  if (url.target.starts_with("?")) url.target.insert(0, "/");
  if (const size_t hash = url.target.find('#'); hash != std::string::npos) url.target.resize(hash);
  // Both parts are sent in the request, where a blank or line break would end the request line or
  // a header early. The cast keeps bytes above 0x7F from counting as negative, and so as blanks,
  // where char is signed.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
      Fail(text, "the address holds a blank or a control character");
    }
  }
  if (url.authority.find('@') != std::string::npos)
    Fail(text, "addresses with a user name are not supported");

  std::string_view host = url.authority;
  std::string_view port;
  // An IPv6 address holds colons itself, so its port is looked for only after the bracket:
  // "[::1]:8080" has close at 4, giving host "::1" and port "8080" from position 6.
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) Fail(text, "the IPv6 address has no closing bracket");
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') Fail(text, "the host is malformed");
      port = host.substr(close + 2);
    }
    host = host.substr(1, close - 1);
  } else if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) Fail(text, "the address names no host");
  if (!port.empty() && port.find_first_not_of("0123456789") != std::string_view::npos) {
    Fail(text, "the port is not a number");
  }
  url.host = host;
  url.port = port.empty() ? (url.tls ? "443" : "80") : std::string(port);
  return url;
}

// Where a redirect's Location leads from base.
std::string Resolve(const Url& base, const std::string& location) {
  const std::string lower = AsciiLower(location.substr(0, 8));
  if (lower.starts_with("http://") || lower.starts_with("https://")) return location;
  const std::string scheme = base.tls ? "https:" : "http:";
  // A location such as "//b.org/x" names a host but no scheme, so it keeps that of the base.
  if (location.starts_with("//")) return scheme + location;
  const std::string origin = scheme + "//" + base.authority;
  if (location.starts_with("/")) return origin + location;
  // The query is cut off first, since it may hold slashes of its own: from "/a/b?x=/c" the folder
  // is "/a/", and the location "d.json" leads to "/a/d.json".
  std::string folder = base.target.substr(0, base.target.find('?'));
  folder.resize(folder.rfind('/') + 1);
  return origin + folder + location;
}

struct Answer {
  unsigned status = 0;
  std::string reason;
  std::string location;
  std::string content_type;
  std::string body;
};

// A failed attempt; retryable when another attempt may fare better.
struct AttemptFailure {
  std::string why;
  bool retryable;
};

// A template so that plain and TLS streams share one exchange. The header is read separately from
// the body, so a declared length over the limit ends the attempt before the body is read. The
// stream must already be connected and carry its deadline.
template <class Stream>
asio::awaitable<Answer> Exchange(Stream& stream, const Url& url, const FetchOptions& options) {
  http::request<http::empty_body> request{http::verb::get, url.target, 11};
  request.set(http::field::host, url.authority);
  request.set(http::field::user_agent, options.user_agent);
  request.set(http::field::accept, "application/json, */*;q=0.5");
  // Nothing here decompresses, so an unencoded body is asked for, and an answer with another
  // encoding is refused below.
  request.set(http::field::accept_encoding, "identity");
  // The connection serves this one request; the stream is dropped when the attempt ends.
  request.set(http::field::connection, "close");
  co_await http::async_write(stream, request, asio::use_awaitable);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.header_limit(kHeaderLimit);
  parser.body_limit(options.max_bytes);
  co_await http::async_read_header(stream, buffer, parser, asio::use_awaitable);
  // The parser's own limit is not applied to every way a length arrives.
  if (parser.content_length() && *parser.content_length() > options.max_bytes) {
    throw boost::system::system_error(http::error::body_limit);
  }
  co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
  // Covers a body that came without a declared length.
  if (parser.get().body().size() > options.max_bytes) {
    throw boost::system::system_error(http::error::body_limit);
  }
  auto& response = parser.get();
  Answer answer;
  answer.status = response.result_int();
  answer.reason = std::string(response.reason());
  answer.location = std::string(response[http::field::location]);
  answer.content_type = std::string(response[http::field::content_type]);
  if (const auto coding = response[http::field::content_encoding];
      !coding.empty() && !EqualsIgnoreCase(coding, "identity")) {
    throw AttemptFailure{
        "the answer is compressed (" + std::string(coding) + "), which was not asked for", false};
  }
  answer.body = std::move(response.body());
  co_return answer;
}

bool IsIpAddress(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

asio::awaitable<Answer> Attempt(const Url& url, const FetchOptions& options, ssl::context& tls) {
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  const auto endpoints = co_await resolver.async_resolve(url.host, url.port, asio::use_awaitable);
  if (!url.tls) {
    beast::tcp_stream stream(executor);
    // Set once, after the name lookup, and not renewed: connecting, sending and reading share this
    // one allowance, while the lookup is outside it.
    stream.expires_after(options.timeout);
    co_await stream.async_connect(endpoints, asio::use_awaitable);
    // Awaited here rather than returned as it is, because Exchange refers to the stream in this
    // coroutine's frame.
    co_return co_await Exchange(stream, url, options);
  }
  beast::ssl_stream<beast::tcp_stream> stream(executor, tls);
  // Server name for the certificate the server picks; never for an address.
  if (!IsIpAddress(url.host) &&
      !SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) {
    throw AttemptFailure{"the TLS server name cannot be set", false};
  }
  // Both settings must precede the handshake, which is where the certificate and the host name are
  // checked.
  stream.set_verify_mode(ssl::verify_peer);
  stream.set_verify_callback(ssl::host_name_verification(url.host));
  // The deadline belongs to the TCP stream under the TLS layer, and so covers the handshake as
  // well.
  beast::get_lowest_layer(stream).expires_after(options.timeout);
  co_await beast::get_lowest_layer(stream).async_connect(endpoints, asio::use_awaitable);
  co_await stream.async_handshake(ssl::stream_base::client, asio::use_awaitable);
  co_return co_await Exchange(stream, url, options);
}

// The order of the tests matters: the two limit errors belong to the same category as malformed
// answers, and would be retried if the general test came first. What no test recognises, such as a
// refused connection, counts as retryable.
AttemptFailure Describe(const boost::system::system_error& e, const FetchOptions& options) {
  const auto& ec = e.code();
  if (ec == beast::error::timeout) {
    const auto ms = options.timeout.count();
    // Whole seconds are shown as such: 30000 gives "30 s", 1500 gives "1500 ms".
    return {"no answer within " +
                (ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s"),
            true};
  }
  if (ec == http::error::body_limit) {
    return {"the answer is larger than " + std::to_string(options.max_bytes) + " bytes", false};
  }
  if (ec == http::error::header_limit) return {"the answer's header is too large", false};
  if (ec.category() == asio::error::get_ssl_category()) {
    // A certificate that does not verify stays so on the next attempt.
    return {"TLS: " + ec.message(), false};
  }
  // Beast's HTTP error category is reached through one of its codes; any code would do.
  if (ec.category() == http::make_error_code(http::error::body_limit).category() ||
      ec.category() == asio::error::get_misc_category() || ec == asio::error::eof) {
    return {"the answer is malformed or cut short (" + ec.message() + ")", true};
  }
  return {ec.message(), true};
}

// Blocks until the coroutine has finished, which keeps the references to url, options, tls and the
// local results valid throughout. The handler sets either failure or answer, so the answer can be
// read once failure is known to be empty.
Answer RunAttempt(const Url& url, const FetchOptions& options, ssl::context& tls) {
  asio::io_context io;
  std::optional<Answer> answer;
  std::exception_ptr failure;
  asio::co_spawn(io, Attempt(url, options, tls), [&](std::exception_ptr e, Answer a) {
    if (e) {
      failure = e;
    } else {
      answer = std::move(a);
    }
  });
  io.run();
  if (!failure) return std::move(*answer);
  // Only system errors are translated; an AttemptFailure thrown inside the coroutine passes
  // through unchanged.
  try {
    std::rethrow_exception(failure);
  } catch (const boost::system::system_error& e) {
    throw Describe(e, options);
  }
}

bool IsRedirect(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The answer to url after the retries: a failure that is not retryable, or
// the last one, ends it with FetchError.
Answer FetchWithRetries(const Url& url, const FetchOptions& options, ssl::context& tls) {
  auto pause = options.retry_pause;
  for (int attempt = 0;; ++attempt) {
    AttemptFailure failure;
    try {
      Answer answer = RunAttempt(url, options, tls);
      // Every other status, 404 included, is a final answer here; Fetch decides what it means.
      if (answer.status < 500 && answer.status != 429) return answer;
      failure = {"the source answered " + std::to_string(answer.status) + " " + answer.reason,
                 true};
    } catch (const AttemptFailure& e) {
      failure = e;
    }
    // retries counts the attempts after the first: with 3 retries and a pause of 2 s there are up
    // to four attempts, with waits of 2, 4 and 8 s between them.
    if (!failure.retryable || attempt >= options.retries) {
      if (attempt > 0) failure.why += " (" + std::to_string(attempt + 1) + " attempts)";
      Fail(url.Text(), failure.why);
    }
    std::this_thread::sleep_for(pause);
    pause *= 2;
  }
}

ssl::context MakeTlsContext(const FetchOptions& options) {
  ssl::context tls(ssl::context::tls_client);
  tls.set_default_verify_paths();
  if (!options.ca_file.empty()) {
    boost::system::error_code ec;
    tls.load_verify_file(options.ca_file, ec);
    if (ec) throw FetchError("Cannot read the CA file " + options.ca_file + ": " + ec.message());
  }
  return tls;
}

}  // namespace

Fetched Fetch(const std::string& address, const FetchOptions& options) {
  ssl::context tls = MakeTlsContext(options);
  Url url = ParseUrl(address);
  for (int redirects = 0;; ++redirects) {
    Answer answer = FetchWithRetries(url, options, tls);
    // A redirect without a Location falls through to the status test and fails there as an answer
    // other than 200.
    if (IsRedirect(answer.status) && !answer.location.empty()) {
      // With a limit of 5, five redirects are followed and the sixth fails. The message names the
      // address first asked for, not the hop reached.
      if (redirects >= options.max_redirects) {
        Fail(address, "more than " + std::to_string(options.max_redirects) + " redirects");
      }
      // The new address passes the same checks as the first, so a redirect cannot lead to another
      // scheme or to a user name. Each hop has its full number of retries again.
      url = ParseUrl(Resolve(url, answer.location));
      continue;
    }
    if (answer.status != 200) {
      Fail(url.Text(),
           "the source answered " + std::to_string(answer.status) + " " + answer.reason);
    }
    return {std::move(answer.content_type), std::move(answer.body)};
  }
}

std::string FetchText(const std::string& address, const FetchOptions& options) {
  // Outside the try because FetchError is itself a runtime_error: caught below, it would be
  // wrapped and name the address twice.
  const Fetched fetched = Fetch(address, options);
  try {
    return TextToUtf8(fetched.body, CharsetOf(fetched.content_type));
  } catch (const std::runtime_error& e) {
    Fail(address, e.what());
  }
}

}  // namespace zelvo
