// The request reader on bytes as a client sends them: framing, Host, the
// header, target and body limits, trailers, and the absolute-form target.
#include "server/request_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvo {
namespace {

// Limits low enough for short test strings to pass them. The body limit of 100 bytes, for example,
// is passed by two chunks of 64. Fields not set here stay zero through the empty braces.
Limits SmallLimits() {
  Limits limits{};
  limits.max_connections = 16;
  limits.max_connections_per_address = 16;
  limits.max_sending_per_address = 16;
  limits.max_header_bytes = 1024;
  limits.max_target_bytes = 256;
  limits.max_body_bytes = 100;
  limits.request_timeout = std::chrono::seconds(1);
  return limits;
}

// What Read ended with. The request and left are filled in on kComplete alone, and refusal means
// something on kRefused alone; otherwise they keep their defaults, so tests look at progress
// first.
struct Outcome {
  RequestReader::Progress progress;
  http::status refusal = http::status::ok;
  HttpRequest request;
  size_t left = 0;  // bytes still in the buffer
};

// Feeds bytes in pieces of `piece` bytes, as reads would bring them, until
// the reader completes or refuses a request or wants more than there is.
Outcome Read(const std::string& bytes, size_t piece = 1 << 20, Limits limits = SmallLimits()) {
  RequestReader reader(limits);
  // The buffer may grow no larger than the reader itself asks for under these limits, so a request
  // that does not fit must be consumed in parts or refused.
  boost::beast::flat_buffer buffer(RequestReader::ReadBufferBytes(limits));
  size_t fed = 0;
  for (;;) {
    // Parse runs before any byte is fed and again after every piece, so it must cope with an empty
    // buffer and with input that stops anywhere.
    const auto progress = reader.Parse(buffer);
    if (progress == RequestReader::Progress::kComplete) {
      return {progress, http::status::ok, reader.Take(), buffer.size()};
    }
    if (progress == RequestReader::Progress::kRefused) return {progress, reader.refusal()};
    // The buffer may already hold body bytes behind the header, so parsing goes on before more is
    // fed. Otherwise a request that came in one piece would look unfinished.
    if (progress == RequestReader::Progress::kHeaderDone) continue;
    // All bytes are fed and the reader still wants more: the progress is returned as it is, with
    // refusal left at ok.
    if (fed == bytes.size()) return {progress};
    // prepare throws when asked for more than max_size allows, hence the third bound. The loop
    // counts on Parse to consume or refuse before the buffer is full, since n would then be 0 and
    // nothing would advance.
    const size_t n = std::min({piece, bytes.size() - fed, buffer.max_size() - buffer.size()});
    auto room = buffer.prepare(n);
    std::memcpy(room.data(), bytes.data() + fed, n);
    // Until commit, the copied bytes are not part of the readable data that Parse sees.
    buffer.commit(n);
    fed += n;
  }
}

const std::string kHost = "Host: 127.0.0.1\r\n";

// Two statuses are told apart. When chunked is not the single, last coding, or a length stands
// beside it, the end of the body is in doubt and the answer is 400. When chunked does come last
// but follows another coding, the framing is clear and the coding is merely not supported, which
// gives 501. Codings spread over two fields count as one list.
TEST(RequestReaderTest, RefusesUnsoundFramingAndHost) {
  const struct {
    const char* name;
    std::string request;
    http::status status;
  } cases[] = {
      {"coding after chunked", "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked, gzip\r\n\r\n",
       http::status::bad_request},
      {"no chunked at all", "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: gzip\r\n\r\n5\r\nhello",
       http::status::bad_request},
      {"chunked twice in one field",
       "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked, chunked\r\n\r\n",
       http::status::bad_request},
      {"chunked in a first field, another coding in a second",
       "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n",
       http::status::bad_request},
      {"empty coding list", "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: ,\r\n\r\n",
       http::status::bad_request},
      {"transfer coding in HTTP/1.0",
       "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", http::status::bad_request},
      {"transfer coding beside a length",
       "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n",
       http::status::bad_request},
      {"length beside a transfer coding",
       "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       http::status::bad_request},
      {"a coding this server does not decode",
       "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: gzip, chunked\r\n\r\n",
       http::status::not_implemented},
      {"two fields, chunked last",
       "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n",
       http::status::not_implemented},
      {"two Host fields", "GET / HTTP/1.1\r\n" + kHost + "Host: evil.example\r\n\r\n",
       http::status::bad_request},
      {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", http::status::bad_request},
      {"garbage", "GARBAGE\r\n\r\n", http::status::bad_request},
  };
  for (const auto& c : cases) {
    // The first size delivers each request whole, the second byte by byte. The verdict must not
    // depend on where the reads happen to split the input.
    for (size_t piece : {size_t{1} << 20, size_t{1}}) {
      const Outcome outcome = Read(c.request, piece);
      EXPECT_EQ(outcome.progress, RequestReader::Progress::kRefused) << c.name;
      EXPECT_EQ(outcome.refusal, c.status) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(RequestReaderTest, SoundRequestsAreReadWhole) {
  const struct {
    const char* name;
    std::string request;
    std::string target, host, body;
  } cases[] = {
      {"chunked body", "POST /s HTTP/1.1\r\n" + kHost + "Transfer-Encoding: Chunked\r\n\r\n"
                       "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n",
       "/s", "127.0.0.1", "abcde"},
      {"length body", "POST /s HTTP/1.1\r\n" + kHost + "Content-Length: 4\r\n\r\nwxyz", "/s",
       "127.0.0.1", "wxyz"},
      {"HTTP/1.0 without Host", "GET /help.htm HTTP/1.0\r\n\r\n", "/help.htm", "", ""},
      {"absolute form", "GET http://www.example.com:8080/class.asp?page=2 HTTP/1.1\r\n" + kHost + "\r\n",
       "/class.asp?page=2", "www.example.com:8080", ""},
      {"absolute form without a path", "GET HTTP://example.com HTTP/1.1\r\n" + kHost + "\r\n", "/",
       "example.com", ""},
      {"absolute form, query only", "GET http://example.com?x=1 HTTP/1.1\r\n" + kHost + "\r\n",
       "/?x=1", "example.com", ""},
  };
  for (const auto& c : cases) {
    // Pieces of seven bytes add splits that fall inside field names, chunk lines and line ends.
    for (size_t piece : {size_t{1} << 20, size_t{1}, size_t{7}}) {
      const Outcome outcome = Read(c.request, piece);
      // An assertion rather than an expectation, because the request is left empty unless the
      // reader completed.
      ASSERT_EQ(outcome.progress, RequestReader::Progress::kComplete)
          << c.name << ", refused " << static_cast<int>(outcome.refusal);
      EXPECT_EQ(outcome.request.target(), c.target) << c.name;
      // An absent field reads as empty text, which is what the HTTP/1.0 case without Host expects.
      EXPECT_EQ(outcome.request[http::field::host], c.host) << c.name;
      EXPECT_EQ(outcome.request.body(), c.body) << c.name;
    }
  }
}

TEST(RequestReaderTest, TrailerFieldsNeverJoinTheHeader) {
  const Outcome outcome = Read("POST /s HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n"
                               "2\r\nab\r\n0\r\nHost: evil.example\r\nCookie: id8=x\r\n\r\n");
  ASSERT_EQ(outcome.progress, RequestReader::Progress::kComplete);
  // The trailer's Host neither replaces the real one nor stands beside it, and its Cookie is
  // dropped.
  EXPECT_EQ(outcome.request.count(http::field::host), 1u);
  EXPECT_EQ(outcome.request[http::field::host], "127.0.0.1");
  EXPECT_EQ(outcome.request.count(http::field::cookie), 0u);
  EXPECT_EQ(outcome.request.body(), "ab");
}

TEST(RequestReaderTest, PipelinedRequestStaysInTheBuffer) {
  const std::string second = "GET /b HTTP/1.1\r\n" + kHost + "\r\n";
  const Outcome outcome = Read("GET /a HTTP/1.1\r\n" + kHost + "\r\n" + second);
  ASSERT_EQ(outcome.progress, RequestReader::Progress::kComplete);
  EXPECT_EQ(outcome.request.target(), "/a");
  // Both requests are fed in one piece, so the reader must stop exactly at the end of the first
  // and leave the second untouched for the next one.
  EXPECT_EQ(outcome.left, second.size());
}

// A target that is too long gives 414 even when it also passes the header limit or its line never
// ends. Header fields, trailers and chunk lines that grow too long give 431, and bodies give 413.
// The target limit is inclusive: a slash and 255 letters make 256 and are accepted.
TEST(RequestReaderTest, LimitsGiveTheirStatus) {
  const std::string long_target = "/" + std::string(300, 'a');
  const std::string chunked_post = "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n";
  std::string many_trailers = chunked_post + "1\r\nx\r\n0\r\n";
  // The 200 short lines come to 1690 bytes, over the header limit of 1024 although each field is
  // tiny: trailers are limited by their sum.
  for (int i = 0; i < 200; ++i) many_trailers += "T" + std::to_string(i) + ": v\r\n";
  many_trailers += "\r\n";
  const struct {
    const char* name;
    std::string request;
    http::status status;
  } cases[] = {
      {"target over its limit", "GET " + long_target + " HTTP/1.1\r\n" + kHost + "\r\n",
       http::status::uri_too_long},
      {"target over the header limit too",
       "GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n" + kHost + "\r\n", http::status::uri_too_long},
      {"target without end", "GET /" + std::string(5000, 'a'), http::status::uri_too_long},
      {"fields over the header limit",
       "GET / HTTP/1.1\r\n" + kHost + "X: " + std::string(2000, 'v') + "\r\n\r\n",
       http::status::request_header_fields_too_large},
      {"one field of 64 KiB",
       "GET / HTTP/1.1\r\n" + kHost + "X: " + std::string(65536, 'v') + "\r\n\r\n",
       http::status::request_header_fields_too_large},
      {"many trailer fields", many_trailers, http::status::request_header_fields_too_large},
      {"one trailer field of 64 KiB",
       chunked_post + "0\r\nT: " + std::string(65536, 'v') + "\r\n\r\n",
       http::status::request_header_fields_too_large},
      {"an endless chunk line", chunked_post + "1;" + std::string(40000, 'e'),
       http::status::request_header_fields_too_large},
      {"length over the body limit", "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 101\r\n\r\n",
       http::status::payload_too_large},
      {"chunks over the body limit",
       chunked_post + "40\r\n" + std::string(64, 'b') + "\r\n40\r\n" + std::string(64, 'b') + "\r\n",
       http::status::payload_too_large},
  };
  // Content-Length 101 is refused from the header alone, as no body follows it. The chunk sizes
  // are hexadecimal: 40 is 64 bytes, so one chunk fits in 100 and the second brings the sum to
  // 128.
  for (const auto& c : cases) {
    for (size_t piece : {size_t{1} << 20, size_t{1000}}) {
      const Outcome outcome = Read(c.request, piece);
      EXPECT_EQ(outcome.progress, RequestReader::Progress::kRefused) << c.name;
      EXPECT_EQ(outcome.refusal, c.status) << c.name << ", pieces of " << piece;
    }
  }
  // Just within: a target of its limit, trailers that keep to the header's.
  EXPECT_EQ(Read("GET /" + std::string(255, 'a') + " HTTP/1.1\r\n" + kHost + "\r\n").progress,
            RequestReader::Progress::kComplete);
  // Trailers as such are no reason to refuse a request; only their size is.
  EXPECT_EQ(Read(chunked_post + "0\r\nT1: v\r\nT2: w\r\n\r\n").progress,
            RequestReader::Progress::kComplete);
}

}  // namespace
}  // namespace zelvo
