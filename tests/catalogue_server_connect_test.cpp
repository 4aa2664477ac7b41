// Connecting to a database server through the drivers scripts/setup
// installs. The pages' own connection string ("driver={sql server};...")
// reaches FreeTDS through the "SQL Server" driver registered for it: with no
// SQL Server listening, the page is the failure mark and the server says why
// on standard error, without the password. A PostgreSQL server that takes
// the connection and never answers holds a page no longer than the connect
// time-out.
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

TEST(CatalogueServerConnectTest, ASilentPostgresServerHoldsAPageNoLongerThanTheConnectTimeout) {
  unsetenv("ZELVO_SQLPWD");
  SilentServer silent;
  ServedSite site("threads = 2\n", {}, "",
                  std::string("[catalogue]\nbackend = \"odbc\"\ndriver = \"PostgreSQL Unicode\"\n") +
                      "sqlserver = \"127.0.0.1\"\nport = " + std::to_string(silent.port()) +
                      "\nsqluid = \"sa\"\nsqlpwd = \"" + ServedSite::kPassword +
                      "\"\nsqldatabase = \"movies\"\nconnect_timeout_seconds = 2\n");
  HttpClient client(site.port());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.Send(HttpClient::Get("/look.asp?id1=1&id2=1")));
  std::optional<Response> answer = client.Read(false, 30s);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(answer);
  EXPECT_EQ(DecodeGbk(answer->body()), "！");
  EXPECT_GE(silent.accepted(), 1);  // the port setting reached the driver
  EXPECT_LT(took, 5s);
}

}  // namespace
}  // namespace zelvo::e2e
