// The pages' own connection string ("driver={sql server};...") reaches
// FreeTDS through the "SQL Server" driver that scripts/setup registers: with
// no SQL Server listening, the page is the failure mark and the server says
// why on standard error, without the password.
#include <gtest/gtest.h>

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

TEST(FreeTdsTest, NoSqlServerGivesTheMarkAndTheServersLogLine) {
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
  EXPECT_NE(log.find("cannot reach the catalogue: [ODBC] Cannot connect to the catalogue database: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[FreeTDS][SQL Server]"), std::string::npos) << log;
  EXPECT_EQ(log.find(ServedSite::kPassword), std::string::npos) << log;
}

}  // namespace
}  // namespace zelvo::e2e
