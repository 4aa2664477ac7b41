// Connecting to a database server through the drivers scripts/setup
// installs. The pages' own connection string ("driver={sql server};...")
// reaches FreeTDS through the "SQL Server" driver registered for it: with no
// SQL Server listening, the page is the failure mark and the server says why
// on standard error, without the password. A SQL Server or PostgreSQL
// server that takes the connection and never answers holds a page no longer
// than the connect time-out.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/serve_harness.h"
#include "values/gbk.h"

namespace zelvo::e2e {
namespace {

// A loopback port where nothing listens.
unsigned short ClosedPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

TEST(CatalogueServerConnectTest, NoSqlServerGivesTheMarkAndTheServersLogLineThroughFreeTds) {
  unsetenv("ZELVO_SQLPWD");
  ServedSite site("threads = 2\n", {}, "",
                  std::string("[catalogue]\nbackend = \"odbc\"\nsqlserver = \"127.0.0.1\"\nport = ") +
                      std::to_string(ClosedPort()) + "\nsqluid = \"sa\"\nsqlpwd = \"" +
                      ServedSite::kPassword + "\"\nsqldatabase = \"movies\"\n"
                      "connect_timeout_seconds = 5\n");
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(HttpClient::Get("/allmovie.asp")));
  std::optional<Response> answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(DecodeGbk(answer->body()), "！");
  const std::string log = site.ErrorOutput();
  EXPECT_NE(log.find("the catalogue cannot be reached: [ODBC] Cannot connect to the catalogue database: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[FreeTDS][SQL Server]"), std::string::npos) << log;
  EXPECT_EQ(log.find(ServedSite::kPassword), std::string::npos) << log;
}

// Takes every connection on a loopback port and never says a word.
class SilentServer {
 public:
  SilentServer() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~SilentServer() {
    io_.stop();
    thread_.join();
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  int accepted() const { return accepted_; }

 private:
  void Accept() {
    acceptor_.async_accept([this](boost::system::error_code error, boost::asio::ip::tcp::socket s) {
      if (error) return;
      ++accepted_;
      held_.push_back(std::move(s));
      Accept();
    });
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::vector<boost::asio::ip::tcp::socket> held_;
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

// What a page that opens the catalogue gets from a database server that
// takes the connection and never answers, through the driver `driver_line`
// names ("" for the pages' own), with a connect time-out of 2 s.
struct SilentAnswer {
  std::optional<Response> answer;
  std::chrono::steady_clock::duration took;
  int accepted;     // connections the server took: the port reached the driver
  std::string log;  // the server's standard error
};

SilentAnswer AskPastASilentServer(const std::string& driver_line, const std::string& target) {
  unsetenv("ZELVO_SQLPWD");
  SilentServer silent;
  ServedSite site("threads = 2\n", {}, "",
                  "[catalogue]\nbackend = \"odbc\"\n" + driver_line +
                      "sqlserver = \"127.0.0.1\"\nport = " + std::to_string(silent.port()) +
                      "\nsqluid = \"sa\"\nsqlpwd = \"" + ServedSite::kPassword +
                      "\"\nsqldatabase = \"movies\"\nconnect_timeout_seconds = 2\n");
  HttpClient client(site.port());
  const auto start = std::chrono::steady_clock::now();
  SilentAnswer result;
  if (client.Send(HttpClient::Get(target))) result.answer = client.Read(false, 30s);
  result.took = std::chrono::steady_clock::now() - start;
  result.accepted = silent.accepted();
  result.log = site.ErrorOutput();
  return result;
}

TEST(CatalogueServerConnectTest, ASilentPostgresServerHoldsAPageNoLongerThanTheConnectTimeout) {
  const SilentAnswer got =
      AskPastASilentServer("driver = \"PostgreSQL Unicode\"\n", "/look.asp?id1=1&id2=1");
  ASSERT_TRUE(got.answer);
  EXPECT_EQ(DecodeGbk(got.answer->body()), "！");
  EXPECT_GE(got.accepted, 1);
  EXPECT_LT(got.took, 5s);
}

// FreeTDS left to find the TDS version itself falls back, after the first
// login goes unanswered, to an older login that no time-out bounds: the page
// would hang for as long as the server holds the socket.
TEST(CatalogueServerConnectTest, ASilentSqlServerHoldsAPageNoLongerThanTheConnectTimeout) {
  const SilentAnswer got = AskPastASilentServer("", "/allmovie.asp");
  ASSERT_TRUE(got.answer);
  EXPECT_EQ(got.answer->result_int(), 503);
  EXPECT_EQ(DecodeGbk(got.answer->body()), "！");
  EXPECT_GE(got.accepted, 1);
  EXPECT_LT(got.took, 6s);  // three times the time-out
  EXPECT_NE(got.log.find("the catalogue cannot be reached: [ODBC] Cannot connect to the catalogue "
                         "database: [HYT00] [FreeTDS][SQL Server]Timeout expired"),
            std::string::npos)
      << got.log;
  EXPECT_EQ(got.log.find(ServedSite::kPassword), std::string::npos) << got.log;
}

}  // namespace
}  // namespace zelvo::e2e
