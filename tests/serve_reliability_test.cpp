// zelvo-serve against hostile clients: smuggled and oversized requests,
// trailers that would grow the server without end, and a flood of slow
// connections from one address while another client is served.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/settings.h"
#include "tests/serve_harness.h"

namespace zelvo::e2e {
namespace {

// The server's resident memory in KiB.
long ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A Transfer-Encoding this server would read differently from a proxy in
// front of it is refused and its connection closed, so the "body" never
// runs as a second request.
TEST(ServeSmugglingTest, UnsoundTransferEncodingIsRefusedAndClosed) {
  ServedSite site;
  const std::string smuggled = "GET /help.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const struct {
    std::string coding;
    http::status status;
  } cases[] = {
      {"gzip", http::status::bad_request},
      {"chunked, identity", http::status::bad_request},
      {"gzip, chunked", http::status::not_implemented},
  };
  for (const auto& c : cases) {
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send("POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: " +
                            c.coding + "\r\n\r\n" + smuggled));
    auto res = client.Read();
    ASSERT_TRUE(res) << c.coding;
    EXPECT_EQ(res->result(), c.status) << c.coding;
    EXPECT_FALSE(res->keep_alive());
    EXPECT_TRUE(client.WaitClosed()) << c.coding << ": the smuggled request was answered";
  }
  EXPECT_EQ(site.AccessLogText().find("GET /help.htm"), std::string::npos);
}

TEST(ServeSmugglingTest, AbsoluteFormIsServedAndTwoHostsAreNot) {
  ServedSite site;
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send("GET http://127.0.0.1/help.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  auto res = client.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::ok);
  EXPECT_EQ(res->body(), "<html>help</html>\r\n");

  HttpClient twice(site.port());
  ASSERT_TRUE(twice.Send("GET /help.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: example.com\r\n\r\n"));
  auto refused = twice.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result(), http::status::bad_request);
}

TEST(ServeHugeRequestTest, LongTargetsAndFieldsAreRefusedWithTheirStatus) {
  ServedSite site;
  const struct {
    std::string request;
    http::status status;
  } cases[] = {
      {HttpClient::Get("/" + std::string(9000, 'a')), http::status::uri_too_long},
      {HttpClient::Get("/", "X-Big: " + std::string(65536, 'v') + "\r\n"),
       http::status::request_header_fields_too_large},
  };
  for (const auto& c : cases) {
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send(c.request));
    auto res = client.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), c.status);
    EXPECT_TRUE(client.WaitClosed());
  }
}

// Chunked posts carrying millions of trailer fields once took the server to
// gigabytes; each is now refused when its trailers pass the header limit,
// and the server's memory stays where it was.
TEST(ServeHugeRequestTest, ManyTrailerFieldsAreRefusedWithMemoryFlat) {
  ServedSite site;
  {
    HttpClient warm(site.port());
    ASSERT_TRUE(warm.Send(HttpClient::Get("/help.htm")));
    ASSERT_TRUE(warm.Read());
  }
  const long before = ResidentKib(site.pid());
  std::string trailers;
  for (int i = 0; i < 20000; ++i) trailers += "T" + std::to_string(i) + ": x\r\n";
  for (int post = 0; post < 8; ++post) {
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send("POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n1\r\nk\r\n0\r\n"));
    bool sent = true;
    for (int round = 0; round < 50 && sent; ++round) sent = client.Send(trailers);
    auto res = client.Read();
    ASSERT_TRUE(res) << "post " << post;
    EXPECT_EQ(res->result(), http::status::request_header_fields_too_large);
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds freed memory back; the resident size is not the server's";
#endif
  const long after = ResidentKib(site.pid());
  EXPECT_LT(after - before, 16 * 1024) << "resident " << before << " KiB, then " << after << " KiB";
}

// Keep-alive connections that go idle after a large answer hold nothing of
// it: forty of them cost the server far less than forty answers.
TEST(ServeHugeRequestTest, IdleConnectionsHoldNoAnswer) {
  ServedSite site("threads = 2\nmax_connections_per_address = 64\n");
  WriteFile(site.folder() / "site" / "large.bin", std::string(4 << 20, 'x'));
  {
    HttpClient warm(site.port());
    ASSERT_TRUE(warm.Send(HttpClient::Get("/large.bin")));
    ASSERT_TRUE(warm.Read());
  }
  const long before = ResidentKib(site.pid());
  std::vector<std::unique_ptr<HttpClient>> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(std::make_unique<HttpClient>(site.port()));
    ASSERT_TRUE(idle.back()->Send(HttpClient::Get("/large.bin")));
    auto res = idle.back()->Read();
    ASSERT_TRUE(res);
    ASSERT_EQ(res->body().size(), 4u << 20);
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer holds freed memory back; the resident size is not the server's";
#endif
  const long after = ResidentKib(site.pid());
  EXPECT_LT(after - before, 40 * 1024) << "resident " << before << " KiB, then " << after << " KiB";
}

// One address opening slow connections (a few header bytes, then nothing)
// is held to its share; a client from another address is still served.
TEST(ServeFloodTest, SlowClientsOfOneAddressLeaveRoomForOthers) {
  ServedSite site("threads = 2\nmax_connections = 40\nmax_sending_per_address = 8\n"
                  "request_timeout_seconds = 5\n");
  std::vector<std::unique_ptr<HttpClient>> slow;
  int refused = 0;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<HttpClient>(site.port(), "127.0.0.1"));
    slow.back()->Send("GET /allmovie.asp HTTP/1.1\r\nHost: 12");
    std::this_thread::sleep_for(5ms);  // the server reads each first bytes
  }
  for (auto& client : slow) {
    if (auto res = client->Read(false, 1s)) refused += res->result() == http::status::service_unavailable;
  }
  EXPECT_GE(refused, 30) << "one address kept more than its share of slow connections";

  for (int attempt = 0; attempt < 5; ++attempt) {
    HttpClient other(site.port(), "127.0.0.2");
    ASSERT_TRUE(other.Send(HttpClient::Get("/help.htm")));
    auto res = other.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), http::status::ok);
  }
}

}  // namespace
}  // namespace zelvo::e2e

namespace zelvo::e2e {
namespace {

// A log that cannot be written is known before anything is served.
TEST(ServeLogFailureTest, AnUnwritableLogIsAStartUpError) {
  ServedSite site;
  const struct {
    std::string from, to, message;
    int status;  // a folder that is not there is an error of the configuration
  } cases[] = {
      {"access_log = \"access.log\"", "access_log = \"/dev/full\"",
       "cannot write the access log /dev/full: No space left on device", 1},
      {"logdir = \".\"", "logdir = \"no-such-folder\"", "component.logdir: the folder",
       kConfigurationErrorExit},
  };
  for (const auto& c : cases) {
    std::string text = Slurp(site.config());
    text.replace(text.find(c.from), c.from.size(), c.to);
    const fs::path bad = site.folder() / "bad.toml";
    WriteFile(bad, text);
    const ProgramResult run = RunProgram({"zelvo-serve", "--config", bad.string()}, site.folder());
    EXPECT_EQ(run.status, c.status) << c.to;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("listening"), std::string::npos) << run.err;
  }
}

// An access log whose reader goes away fails at every line; the server
// says so once, with the reason, and goes on serving.
TEST(ServeLogFailureTest, AFailingAccessLogIsReportedOnceAndServingGoesOn) {
  ServedSite probe;
  const fs::path fifo = probe.folder() / "log.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string text = Slurp(probe.config());
  text.replace(text.find("access.log"), 10, fifo.string());
  const fs::path config = probe.folder() / "fifo.toml";
  WriteFile(config, text);
  const pid_t pid = Spawn({"zelvo-serve", "--config", config.string(), "--listen", "127.0.0.1:0"},
                          probe.folder() / "fifo.out", probe.folder() / "fifo.err");
  ASSERT_GT(pid, 0);
  unsigned short port = 0;
  const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
  for (int i = 0; i < 2000 && port == 0; ++i) {
    std::smatch match;
    const std::string err = Slurp(probe.folder() / "fifo.err");
    if (std::regex_search(err, match, listening)) port = static_cast<unsigned short>(std::stoi(match[1]));
    std::this_thread::sleep_for(10ms);
  }
  close(reader);
  for (int i = 0; i < 3 && port != 0; ++i) {
    HttpClient client(port);
    ASSERT_TRUE(client.Send(HttpClient::Get("/help.htm")));
    auto res = client.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), http::status::ok);
  }
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0);
  const std::string err = Slurp(probe.folder() / "fifo.err");
  ASSERT_NE(port, 0) << err;
  const std::string report = "cannot write the access log " + fifo.string() + ": Broken pipe";
  EXPECT_NE(err.find(report), std::string::npos) << err;
  EXPECT_EQ(err.find(report, err.find(report) + 1), std::string::npos) << "reported twice: " << err;
}

}  // namespace
}  // namespace zelvo::e2e
