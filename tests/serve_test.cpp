// zelvo-serve over real HTTP on loopback: connections, site files, limits,
// signals, start-up failures, the access log, and agreement with
// zelvo-render.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/serve_harness.h"
#include "tests/support/site_fixture.h"

namespace zelvo::e2e {
namespace {

// Beast gives an empty view for a field the answer does not carry, so a missing header reads as
// "". MethodsOutsideTheAllowedAre405 relies on this: its last case expects "" and so checks that
// no Allow value was sent.
std::string Field(const Response& res, http::field name) { return std::string(res[name]); }

// ------------------------------------------------------------ connections

TEST(ServeConnectionTest, KeepAliveServesSeveralRequestsOnOneConnection) {
  ServedSite site;
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(HttpClient::Get("/allmovie.asp")));
  auto first = client.Read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->result(), http::status::ok);
  EXPECT_TRUE(first->keep_alive());
  EXPECT_EQ(Field(*first, http::field::content_type), "text/html; charset=gb2312");
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test
  // that does not search the whole page.
  EXPECT_EQ(first->body().rfind("\r\n<html>", 0), 0u) << "the all-movies page";

  // A form post: its body is read whole, so the next request parses cleanly.
  ASSERT_TRUE(client.Send("POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 35\r\n\r\n"
                          "keyword=%C1%F5%B5%C2%BB%AA&typeid=1"));
  // The declared length fits the text sent: 8 bytes of "keyword=", 18 of six escapes and 9 of
  // "&typeid=1" make 35. A smaller number would leave bytes behind to be parsed as the next
  // request; a larger one would keep the server waiting.
  auto posted = client.Read();
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->result(), http::status::ok);

  ASSERT_TRUE(client.Send(HttpClient::Get("/indeximg/DefaultSkin.css")));
  auto third = client.Read();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->body(), "body { margin: 0 }\n");
}

TEST(ServeConnectionTest, PipelinedRequestsAreAnsweredInOrder) {
  ServedSite site;
  HttpClient client(site.port());
  // One write carries four requests. The client may receive several answers in one piece too;
  // HttpClient keeps what it has not parsed in its buffer, so the Read calls below still get them
  // one by one.
  ASSERT_TRUE(client.Send(HttpClient::Get("/indeximg/DefaultSkin.css") + HttpClient::Get("/") +
                          HttpClient::Get("/missing.gif") + HttpClient::Get("/help.htm")));
  // The missing file stands in third place on purpose: a 404 must neither end the connection nor
  // hold up the answer behind it.
  const std::pair<http::status, const char*> expected[] = {
      {http::status::ok, "text/css; charset=gb2312"},
      {http::status::ok, "text/html; charset=gb2312"},
      {http::status::not_found, "text/html; charset=gb2312"},
      {http::status::ok, "text/html; charset=gb2312"},
  };
  for (const auto& [status, type] : expected) {
    auto res = client.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), status);
    EXPECT_EQ(Field(*res, http::field::content_type), type);
  }
  // No fifth answer may follow. This has to be the last use of the client, because a Beast stream
  // whose deadline passes closes its socket.
  EXPECT_EQ(client.Read(false, 1s), std::nullopt);
}

// An answer larger than the socket buffers of both ends, to a client that
// waits before it reads, goes out in many writes; it arrives whole and in
// order with the answers pipelined behind it, pages and files alike.
TEST(ServeConnectionTest, AnAnswerLargerThanTheSocketBuffersArrivesWholeToASlowReader) {
  ServedSite site;
  std::string large(24 << 20, '\0');
  // The product is reduced modulo 26 before it is added to 'a', giving a, h, o, v, c for the first
  // five bytes. As 7 and 26 share no factor, the pattern repeats every 26 bytes, so a lost or
  // repeated block of 4096 bytes, or of another power of two, shifts the letters and shows in the
  // comparison.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i * 7 % 26);
  WriteFile(site.folder() / "site" / "large.bin", large);
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(HttpClient::Get("/allmovie.asp")));
  // This page, fetched by itself, is the reference for the pipelined copy below, so the test needs
  // a page that gives the same bytes twice.
  const auto page = client.Read();
  ASSERT_TRUE(page);
  ASSERT_TRUE(client.Send(HttpClient::Get("/large.bin") + HttpClient::Get("/allmovie.asp") +
                          HttpClient::Get("/large.bin") + HttpClient::Get("/help.htm")));
  // Nothing is read during this pause, so the server can fill the buffers of both ends and has to
  // go on later from a partial write.
  std::this_thread::sleep_for(500ms);
  const std::string& small = page->body();
  // Without as_const the list would mix std::string* with const std::string*, and its element type
  // could not be deduced.
  for (const std::string* expected : {&std::as_const(large), &small, &std::as_const(large)}) {
    const auto res = client.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), http::status::ok);
    // The comparison is wrapped in EXPECT_TRUE so that a failure prints a size and not 24 MiB of
    // letters.
    EXPECT_TRUE(res->body() == *expected) << res->body().size() << " bytes";
  }
  const auto last = client.Read();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->body(), "<html>help</html>\r\n");
}

TEST(ServeConnectionTest, HeadGivesTheLengthOfGetWithoutTheBody) {
  ServedSite site;
  HttpClient client(site.port());
  for (const char* target : {"/allmovie.asp", "/indeximg/DefaultSkin.css"}) {
    ASSERT_TRUE(client.Send(HttpClient::Get(target)));
    auto get = client.Read();
    ASSERT_TRUE(get);
    ASSERT_TRUE(client.Send(std::string("HEAD ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // The flag tells the parser to expect no body. Without it the parser would take Content-Length
    // at its word and wait for bytes that a HEAD answer does not have.
    auto head = client.Read(true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->result(), http::status::ok) << target;
    EXPECT_EQ(Field(*head, http::field::content_length), std::to_string(get->body().size()));
  }
  // Had a HEAD answer carried a body, this answer would not parse.
  ASSERT_TRUE(client.Send(HttpClient::Get("/help.htm")));
  auto after = client.Read();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body(), "<html>help</html>\r\n");
}

TEST(ServeConnectionTest, ExpectContinueIsAnsweredBeforeTheBody) {
  ServedSite site;
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send("POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n"));
  // A 1xx answer ends with its header, so the parser returns it as a complete response, and the
  // real answer needs a second Read. The body has not been sent yet, which shows that the server
  // does not wait for it before it says to continue.
  auto interim = client.Read();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->result(), http::status::continue_);
  ASSERT_TRUE(client.Send("keyword=x"));
  auto res = client.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::ok);
}

TEST(ServeConnectionTest, HttpOneZeroClosesAfterTheAnswer) {
  ServedSite site;
  HttpClient client(site.port());
  // This request has no Host field, which HTTP/1.0 permits; the same omission in HTTP/1.1 is a 400
  // in MalformedRequestsAre400AndClosed. It asks for no keep-alive either, so the server has to be
  // the one that closes.
  ASSERT_TRUE(client.Send("GET /help.htm HTTP/1.0\r\n\r\n"));
  auto res = client.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::ok);
  EXPECT_TRUE(client.WaitClosed());
}

// ------------------------------------------------------------- site files

TEST(ServeFilesTest, LastModifiedAndConditionalGet) {
  ServedSite site;
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(HttpClient::Get("/indeximg/DefaultSkin.css")));
  auto full = client.Read();
  ASSERT_TRUE(full);
  // The date is sent back exactly as the server wrote it, so the test depends neither on the clock
  // nor on how the date is formatted.
  const std::string last_modified = Field(*full, http::field::last_modified);
  ASSERT_FALSE(last_modified.empty());

  ASSERT_TRUE(client.Send(
      HttpClient::Get("/indeximg/DefaultSkin.css", "If-Modified-Since: " + last_modified + "\r\n")));
  auto cached = client.Read();
  ASSERT_TRUE(cached);
  // An equal date counts as unchanged. A comparison that asked for a strictly later
  // If-Modified-Since would send the file again here.
  EXPECT_EQ(cached->result(), http::status::not_modified);
  EXPECT_TRUE(cached->body().empty());
  EXPECT_EQ(Field(*cached, http::field::last_modified), last_modified);

  // The file was written when the site was set up, long after 1970, so this date is older than the
  // file and the whole file is due.
  ASSERT_TRUE(client.Send(HttpClient::Get("/indeximg/DefaultSkin.css",
                                          "If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n")));
  auto stale = client.Read();
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->result(), http::status::ok);
}

TEST(ServeFilesTest, PathsLeavingTheRootOrHiddenAreRefused) {
  ServedSite site;
  // Plain and percent-encoded dots, slashes and backslashes stand beside links that lead out of
  // the root, an encoded NUL that would cut a C string down to "/help.htm", hidden names, folders,
  // and spellings with an empty or "." segment. The links, the hidden file and the empty folder
  // are made by the ServedSite constructor.
  const char* targets[] = {
      "/../secret.txt",
      "/indeximg/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/indeximg/..%2f..%2fsecret.txt",
      "/indeximg%2f..%2f..%2fsecret.txt",
      "/..%5csecret.txt",
      "/indeximg%5c..%5c..%5csecret.txt",
      "/linked.txt",
      "/up/secret.txt",
      "/up/config.toml",
      "/help.htm%00.css",
      "/.hidden",
      "/%2ehidden",
      "/indeximg/",
      "/indeximg/empty",
      "/indeximg",
      "//secret.txt",
      "/./help.htm",
  };
  HttpClient client(site.port());
  // The targets share one connection, so a refusal that closed it would make the next target fail.
  for (const char* target : targets) {
    ASSERT_TRUE(client.Send(HttpClient::Get(target))) << target;
    auto res = client.Read();
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->result(), http::status::not_found) << target;
    // The status alone would not show a leak through the error page, so the body is searched for
    // the text that secret.txt and .hidden hold.
    EXPECT_EQ(res->body().find(ServedSite::kSecret), std::string::npos) << target;
  }
}

TEST(ServeFilesTest, MethodsOutsideTheAllowedAre405) {
  ServedSite site;
  // Pages accept POST and site files do not, hence the two Allow lists. The last case is the
  // counterpart: a permitted method, answered with 200 and without an Allow field.
  const struct {
    const char* method;
    const char* target;
    http::status status;
    const char* allow;
  } cases[] = {
      {"DELETE", "/allmovie.asp", http::status::method_not_allowed, "GET, HEAD, POST"},
      {"PUT", "/movie.asp?id=1", http::status::method_not_allowed, "GET, HEAD, POST"},
      {"OPTIONS", "/", http::status::method_not_allowed, "GET, HEAD, POST"},
      {"POST", "/help.htm", http::status::method_not_allowed, "GET, HEAD"},
      {"DELETE", "/indeximg/DefaultSkin.css", http::status::method_not_allowed, "GET, HEAD"},
      {"POST", "/allmovie.asp", http::status::ok, ""},
  };
  HttpClient client(site.port());
  for (const auto& c : cases) {
    // The explicit zero length tells the server where the request ends, so a method that may carry
    // a body leaves nothing unclear before the next request on this connection.
    ASSERT_TRUE(client.Send(std::string(c.method) + " " + c.target +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"));
    auto res = client.Read();
    ASSERT_TRUE(res) << c.method << " " << c.target;
    EXPECT_EQ(res->result(), c.status) << c.method << " " << c.target;
    EXPECT_EQ(Field(*res, http::field::allow), c.allow) << c.method << " " << c.target;
  }
}

// ------------------------------------------------------------- protection

TEST(ServeProtectionTest, MalformedRequestsAre400AndClosed) {
  ServedSite site;
  // Each request breaks one thing: the request line, the Host that HTTP/1.1 demands, a length that
  // is no number, two lengths that disagree, a field without a colon, and a control byte in the
  // target. The space after \x01 also ends the hex escape.
  for (const char* request : {
           "GARBAGE\r\n\r\n",
           "GET / HTTP/1.1\r\n\r\n",  // no Host
           "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ten\r\n\r\n",
           "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
           "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nBad Header\r\n\r\n",
           "GET /\x01 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
       }) {
    // A refusal closes the connection, so each request needs a new one.
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send(request));
    auto res = client.Read();
    ASSERT_TRUE(res) << request;
    EXPECT_EQ(res->result(), http::status::bad_request) << request;
    EXPECT_FALSE(res->keep_alive());
    EXPECT_TRUE(client.WaitClosed()) << request;
  }
}

// GoogleTest builds a new fixture object for each test, so each one gets its own server and starts
// with no connections counted. The limits are small so that a test can pass them with little data
// and in little time; the numbers in the tests below depend on them.
class ServeLimitsTest : public ::testing::Test {
 protected:
  ServedSite site_{"threads = 1\nmax_header_bytes = 1024\nmax_body_bytes = 100\n"
                   "request_timeout_seconds = 1\nmax_connections = 3\n"};
};

TEST_F(ServeLimitsTest, OversizedHeaderIs431) {
  HttpClient client(site_.port());
  // With the request line, the Host field and the line ends this header is 2047 bytes, about twice
  // the limit of 1024. The second request below comes to 547 bytes and has to pass.
  ASSERT_TRUE(client.Send(HttpClient::Get("/", "X-Filler: " + std::string(2000, 'a') + "\r\n")));
  auto res = client.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::request_header_fields_too_large);
  EXPECT_TRUE(client.WaitClosed());

  HttpClient within(site_.port());
  ASSERT_TRUE(within.Send(HttpClient::Get("/", "X-Filler: " + std::string(500, 'a') + "\r\n")));
  auto ok = within.Read();
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->result(), http::status::ok);
}

TEST_F(ServeLimitsTest, OversizedBodyIs413) {
  for (std::string request : {
           // This request declares 101 bytes and sends none, so the refusal must come from the
           // header alone. The chunked one declares no total; its single chunk is c8 in
           // hexadecimal, 200 bytes, and is found too large as it is read.
           std::string("POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 101\r\n\r\n"),
           "POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
           "c8\r\n" + std::string(200, 'k') + "\r\n0\r\n\r\n",
       }) {
    HttpClient client(site_.port());
    ASSERT_TRUE(client.Send(request));
    auto res = client.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), http::status::payload_too_large);
    EXPECT_TRUE(client.WaitClosed());
  }
  // Exactly 100 bytes pass: the limit itself is still allowed, and 101 is the first size refused.
  HttpClient within(site_.port());
  ASSERT_TRUE(within.Send("POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n" +
                          std::string(100, 'k')));
  auto ok = within.Read();
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->result(), http::status::ok);
}

// One thread serves; a client that sends its request a header line at a
// time neither holds that thread nor keeps its connection past the request
// deadline, however steadily it sends.
TEST_F(ServeLimitsTest, SlowClientIsCutOffWhileOthersAreServed) {
  HttpClient slow(site_.port());
  // The blank line that ends a header is left out, so the server keeps waiting for the rest of
  // this request.
  ASSERT_TRUE(slow.Send("GET /allmovie.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  // One connection beside the slow one: a connection closed by the client
  // counts against max_connections until the server has seen it go, which
  // a busy machine may not have done by the next one's arrival.
  HttpClient other(site_.port());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(other.Send(HttpClient::Get("/allmovie.asp")));
    auto res = other.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), http::status::ok);
  }
  bool cut_off = false;
  // The dribble stays within the header limit: 45 bytes at first and 470 in the forty lines, 515
  // of 1024. What ends the connection is therefore the deadline and not a 431.
  for (int line = 0; line < 40 && !cut_off; ++line) {  // up to 8 s of dribbling
    std::this_thread::sleep_for(200ms);
    cut_off = !slow.Send("X-Line: " + std::to_string(line) + "\r\n");
  }
  // A write can still succeed after the other end has closed, as the failure shows up at a later
  // one. If no write failed, the close is looked for by reading.
  EXPECT_TRUE(cut_off || slow.WaitClosed(1s));
}

TEST_F(ServeLimitsTest, AnIdleKeepAliveConnectionIsClosed) {
  HttpClient client(site_.port());
  ASSERT_TRUE(client.Send(HttpClient::Get("/help.htm")));
  // The answer is read and the client then stays connected without sending, so the end that
  // WaitClosed sees comes from the server. The 10 s are the test's patience, not the server's
  // limit.
  ASSERT_TRUE(client.Read());
  EXPECT_TRUE(client.WaitClosed(10s));
}

TEST_F(ServeLimitsTest, ConnectionsOverTheLimitAreRefusedWith503) {
  // An HttpClient holds an io_context, which can be neither copied nor moved, so the vector keeps
  // pointers.
  std::vector<std::unique_ptr<HttpClient>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(std::make_unique<HttpClient>(site_.port()));
    ASSERT_TRUE(open.back()->Send(HttpClient::Get("/help.htm")));
    // An answer proves that the server has accepted and counted this connection. Connecting alone
    // would not, as the system completes connections before the server accepts them.
    ASSERT_TRUE(open.back()->Read());
  }
  HttpClient refused(site_.port());
  // Nothing was sent on this connection: the fourth one is refused on arrival, not after a
  // request.
  auto res = refused.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::service_unavailable);
  EXPECT_FALSE(res->keep_alive());
  EXPECT_EQ(Field(*res, http::field::retry_after), "1");
  EXPECT_TRUE(refused.WaitClosed());

  open.clear();  // room again once the server has seen them go
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    HttpClient again(site_.port());
    served = again.Send(HttpClient::Get("/help.htm")) && again.Read().value_or(Response()).result() ==
                                                              http::status::ok;
    if (!served) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(served);
}

// ----------------------------------------------------------------- signals

class ServeSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ServeSignalTest, FinishesTheRequestInFlightAndExitsZero) {
  ServedSite site;
  HttpClient idle(site.port());
  ASSERT_TRUE(idle.Send(HttpClient::Get("/help.htm")));
  ASSERT_TRUE(idle.Read());
  HttpClient busy(site.port());
  ASSERT_TRUE(busy.Send(HttpClient::Get("/help.htm")));
  ASSERT_TRUE(busy.Read());
  ASSERT_TRUE(busy.Send("GET /allmovie.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"));  // half a request
  // The pause lets the server read the half request. If the signal came first, this connection
  // would look as idle as the other one and could be closed.
  std::this_thread::sleep_for(300ms);

  // The signal is sent directly because Stop would also wait for the exit, and the server cannot
  // finish before the blank line below completes the request.
  kill(site.pid(), GetParam());
  // The idle connection closing shows that the stop is under way before the busy one is completed.
  EXPECT_TRUE(idle.WaitClosed());
  ASSERT_TRUE(busy.Send("\r\n"));
  auto res = busy.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::ok);
  EXPECT_FALSE(res->keep_alive());
  // Signal 0 delivers nothing, so this call just waits for the exit already under way and collects
  // its status. Death by a signal would come back as 128 plus its number, for example 143 for
  // SIGTERM. Stop also forgets the process id, so the destructor does not signal it again.
  EXPECT_EQ(site.Stop(0), 0);
  EXPECT_NE(site.ErrorOutput().find("stopped"), std::string::npos);
}

// Pages still running on the page threads when the signal comes are
// answered, and the server then exits cleanly: the connections they belong
// to outlive the stop.
TEST_P(ServeSignalTest, AnswersThePagesRunningWhenItComesAndExitsZero) {
  ServedSite site("threads = 4\n");
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  // Sixteen clients against four threads keep requests running or waiting at almost any moment, so
  // the signal is likely to arrive in the middle of some.
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back([&, i] {
      HttpClient client(site.port());
      while (!stop) {
        // A failed send is no error here: the server may have closed the connection between two
        // requests.
        if (!client.Send(HttpClient::Get(i % 2 ? "/movie.asp?id=12" : "/default.asp"))) return;
        auto res = client.Read();
        if (!res) return;  // closed by the stop before this request was read
        ++answered;
        // An answer without keep-alive announces the close, so another request on this connection
        // would get no reply.
        if (!res->keep_alive()) return;
      }
    });
  }
  std::this_thread::sleep_for(300ms);
  const int status = site.Stop(GetParam());
  stop = true;
  // The threads must be joined before the vector goes, since destroying a running std::thread ends
  // the program. The wait is bounded because HttpClient puts a deadline on its reads.
  for (auto& client : clients) client.join();
  EXPECT_EQ(status, 0) << site.ErrorOutput();
  EXPECT_GT(answered, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServeSignalTest, ::testing::Values(SIGTERM, SIGINT));

// ---------------------------------------------------------------- start-up

TEST(ServeStartupTest, AnAddressInUseIsAnErrorBeforeServing) {
  ServedSite site;
  // The port is the one the site's own server is listening on, so the second server cannot bind
  // it.
  const ProgramResult run = RunProgram(
      {"zelvo-serve", "--config", site.config().string(), "--listen",
       "127.0.0.1:" + std::to_string(site.port())},
      site.folder());
  // WaitExit also gives a nonzero value, -1, for a program it had to kill, so the two checks of
  // the error text are what tell a refusal from a server that started.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("Address already in use"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("listening"), std::string::npos) << run.err;
}

TEST(ServeStartupTest, ABadConfigurationIsAnErrorNamingFileLineAndKey) {
  ServedSite site;
  const fs::path bad = site.folder() / "bad.toml";
  struct Case {
    const char* append;
    const char* message;
  } cases[] = {
      {"colour = \"blue\"\n", "server.colour: unknown key"},
      {"max_body_bytes = \"lots\"\n", "server.max_body_bytes: must be an integer"},
  };
  for (const auto& c : cases) {
    std::string text = Slurp(site.config());
    // The [server] section ends where "[component]" begins, so a line inserted here belongs to it;
    // that is why the expected messages start with "server.".
    const size_t at = text.find("[component]");
    text.insert(at, c.append);
    WriteFile(bad, text);
    const std::string line = std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1);
    const ProgramResult run = RunProgram({"zelvo-serve", "--config", bad.string()}, site.folder());
    EXPECT_NE(run.status, 0) << c.append;
    EXPECT_NE(run.err.find("bad.toml:" + line + ": " + c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("listening"), std::string::npos) << run.err;
  }
  // Here the file is good and the option is wrong, so the message names the address and not a
  // line.
  const ProgramResult listen = RunProgram(
      {"zelvo-serve", "--config", site.config().string(), "--listen", "nowhere"}, site.folder());
  EXPECT_NE(listen.status, 0);
  EXPECT_NE(listen.err.find("bad listen address \"nowhere\""), std::string::npos) << listen.err;
}

// -------------------------------------------------------------- access log

TEST(ServeAccessLogTest, OneCombinedLinePerAnswerAndNoSecrets) {
  ServedSite site;
  {
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send(HttpClient::Get(
        "/search.asp?keyword=%B6%AF",
        "Referer: http://127.0.0.1/\r\nUser-Agent: test-agent\r\nCookie: useridt=oker-cookie\r\n")));
    ASSERT_TRUE(client.Read());
    ASSERT_TRUE(client.Send(HttpClient::Get("/missing.gif")));
    ASSERT_TRUE(client.Read());
  }
  // The log is read after the server has exited, so no line can still be on its way.
  EXPECT_EQ(site.Stop(), 0);
  const std::string log = site.AccessLogText();
  // regex_match has to cover the whole text, so a missing, extra or reordered line fails. The
  // second request sent neither Referer nor User-Agent, and its line shows "-" for both.
  EXPECT_TRUE(std::regex_match(
      log, std::regex("127\\.0\\.0\\.1 - - \\[\\d\\d/\\w{3}/\\d{4}:\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\\] "
                      "\"GET /search\\.asp\\?keyword=%B6%AF HTTP/1\\.1\" 200 \\d+ "
                      "\"http://127\\.0\\.0\\.1/\" \"test-agent\" \\d+\\.\\d{3}\n"
                      "127\\.0\\.0\\.1 - - \\[[^\\]]+\\] \"GET /missing\\.gif HTTP/1\\.1\" 404 \\d+ \"-\" \"-\" \\d+\\.\\d{3}\n")))
      << log;
  // The cookie went out with the first request, and the password stands in the configuration the
  // server was started with. Neither may turn up in the access log or in the error output.
  for (const std::string& text : {log, site.ErrorOutput()}) {
    EXPECT_EQ(text.find("oker-cookie"), std::string::npos);
    EXPECT_EQ(text.find(ServedSite::kPassword), std::string::npos);
  }
}

// ------------------------------------------------------ zelvo-render agrees

// Status line and body of zelvo-render's output.
std::pair<std::string, std::string> RenderedStatusAndBody(const std::string& output) {
  const size_t end_of_status = output.find("\r\n");
  const size_t end_of_header = output.find("\r\n\r\n");
  // The body starts 4 characters past the first blank line. From "HTTP/1.1 200 OK\r\nA:
  // b\r\n\r\nhi" come "HTTP/1.1 200 OK" and "hi". The output must contain a complete header.
  return {output.substr(0, end_of_status), output.substr(end_of_header + 4)};
}

TEST(ServeRenderTest, ServerAndRendererGiveTheSameBytes) {
  // Every answer here leaves the catalogue as it was (no movie's view is
  // counted), so both sides see the same data.
  ServedSite site("threads = 2\n", fs::path(ZELVO_SOURCE_DIR) / "site");
  HttpClient client(site.port());
  for (const char* target : {"/", "/allmovie.asp", "/class.asp?typeid=%B6%AF%D7%F7&page=2",
                             "/movie.asp?id=999999", "/movie.asp?id=abc", "/indeximg/DefaultSkin.css",
                             "/help.htm", "/admin/upimg/1.jpg", "/indeximg/top1.gif",
                             "/missing.gif", "/../config.toml"}) {
    ASSERT_TRUE(client.Send(HttpClient::Get(target)));
    auto served = client.Read();
    ASSERT_TRUE(served) << target;
    const ProgramResult rendered =
        RunProgram({"zelvo-render", "--config", site.config().string(), target}, site.folder());
    // The renderer exits with 0 for pages that are not found as well; its exit status tells
    // whether it could render, not what the answer was.
    ASSERT_EQ(rendered.status, 0) << target << ": " << rendered.err;
    const auto [status_line, body] = RenderedStatusAndBody(rendered.out);
    // The status line is put together again from the parsed answer, as in "HTTP/1.1 404 Not
    // Found". Other header fields are not compared.
    EXPECT_EQ(status_line, "HTTP/1.1 " + std::to_string(served->result_int()) + " " +
                               std::string(served->reason()))
        << target;
    EXPECT_EQ(body, served->body()) << target;
  }
}

// On thousands of movies a listing's jump menu is sent from the file it is
// shared in: the answer is the renderer's, byte for byte, and keeps its
// place among the answers around it, also to a client that reads only once
// the socket's buffers are full.
TEST(ServeRenderTest, AListingsLongJumpMenuArrivesWhole) {
  ServedSite site;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((site.folder() / "catalogue.db").c_str(), &db), SQLITE_OK);
  // The recursion counts from 1 to 6000 and adds movies 100001 to 106000. Their type is taken from
  // a row that is already there, so the new movies belong to a type the catalogue knows.
  const int added = sqlite3_exec(
      db,
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
      "insert into learning (articleid, title, typeid, dateandtime) "
      "select 100000 + i, 'Movie ' || i, (select typeid from learning limit 1), "
      "'2020-01-01 00:00:00' from n",
      nullptr, nullptr, nullptr);
  // The database is closed before the result is checked, so a failed insert does not leave the
  // handle open when ASSERT_EQ returns.
  sqlite3_close(db);
  ASSERT_EQ(added, SQLITE_OK);

  const char* target = "/newmovie.asp?page=2";
  const ProgramResult rendered =
      RunProgram({"zelvo-render", "--config", site.config().string(), target}, site.folder());
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  const std::string expected = RenderedStatusAndBody(rendered.out).second;
  // This guards the test itself: with a short menu the comparisons below would pass without trying
  // the long one.
  ASSERT_GT(testing::CountOf(expected, "<option"), 300u);

  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(HttpClient::Get(target)));
  const auto first = client.Read();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->body() == expected) << first->body().size() << " bytes";
  // More than the connection's buffers hold before the client reads.
  constexpr int kPipelined = 40;
  std::string requests;
  for (int i = 0; i < kPipelined; ++i) requests += HttpClient::Get(target);
  ASSERT_TRUE(client.Send(requests + HttpClient::Get("/help.htm")));
  std::this_thread::sleep_for(300ms);
  for (int i = 0; i < kPipelined; ++i) {
    const auto res = client.Read();
    ASSERT_TRUE(res);
    // The first mismatch ends the test, as the answers after it could be out of step and would add
    // nothing but noise.
    ASSERT_TRUE(res->body() == expected) << "answer " << i << ": " << res->body().size() << " bytes";
  }
  // This small file was asked for last. If it arrives intact, the forty listings before it left no
  // byte too many or too few.
  const auto help = client.Read();
  ASSERT_TRUE(help);
  EXPECT_EQ(help->body(), "<html>help</html>\r\n");
}

}  // namespace
}  // namespace zelvo::e2e
