// zelvo-serve on a PostgreSQL catalogue: several servers sharing it count
// every view and every referrer exactly; a database that stops gives the
// failure mark without hanging, and the first request after it is back is
// a whole page again, with no restart of the server.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/postgres/postgres_server.h"
#include "values/gbk.h"

namespace zelvo::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string SearchPost(const std::string& keyword) {
  const std::string body = "keyword=" + PercentEncodeGbk(keyword) + "&typeid=" +
                           PercentEncodeGbk("片名");
  return "POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n"
         "Referer: http://friend.example/\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool WholePage(const Response& response) {
  return response.result() == http::status::ok && response.body().ends_with("</html>\r\n");
}

int64_t Number(DatabaseHandle& db, const std::string& sql) {
  return db.Run(sql, {}).rows.at(0).at(0).integer_value();
}

TEST(ServersOnPostgresTest, TwoServersCountEveryViewAndReferrerExactly) {
  PostgresServer server = PostgresServer::Shared();
  const std::string database = server.CreateDatabase();
  const std::string catalogue = server.CatalogueSection(database);
  {
    ServedSite maker("threads = 1\n", {}, "", catalogue);
    ASSERT_EQ(RunProgram({"zelvo-catalogue", "init", "--demo", "--config", maker.config().string()},
                         maker.folder()).status, 0);
  }
  std::unique_ptr<DatabaseHandle> db = server.Open(database);
  const int64_t hits_before = Number(*db, "select sum(hits) from learning where articleid <= 5");
  ServedSite first("threads = 4\n", {}, "", catalogue);
  ServedSite second("threads = 4\n", {}, "", catalogue);

  constexpr int kClients = 8, kRequestsEach = 30;
  std::atomic<int> views{0}, searches{0}, failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      HttpClient client(c % 2 ? first.port() : second.port());
      for (int i = 0; i < kRequestsEach; ++i) {
        const bool view = (c + i) % 2 == 0;
        if (!client.Send(view ? HttpClient::Get("/movie.asp?id=" + std::to_string(1 + i % 5))
                              : SearchPost("之"))) {
          ++failed;
          return;
        }
        const std::optional<Response> answer = client.Read();
        if (!answer || !WholePage(*answer)) {
          ++failed;
          continue;
        }
        ++(view ? views : searches);
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(views + searches, kClients * kRequestsEach);
  EXPECT_EQ(Number(*db, "select sum(hits) from learning where articleid <= 5") - hits_before, views);
  EXPECT_EQ(Number(*db, "select count(*) from comeform where comeform = 'http://friend.example/'"),
            searches);
}

TEST(ServersOnPostgresTest, StoppedDatabaseGivesTheMarkAndTheNextPageIsWholeOnceItIsBack) {
  std::string pattern = (fs::temp_directory_path() / "zelvo-pg-own-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::unique_ptr<PostgresServer> server = PostgresServer::StartOwn(pattern);
  const std::string database = server->CreateDatabase();
  constexpr int kStatementSeconds = 3;
  ServedSite site("threads = 4\n", {}, "",
                  server->CatalogueSection(database,
                                           "connect_timeout_seconds = 3\n"
                                           "statement_timeout_seconds = " +
                                               std::to_string(kStatementSeconds) + "\n"));
  ASSERT_EQ(RunProgram({"zelvo-catalogue", "init", "--demo", "--config", site.config().string()},
                       site.folder()).status, 0);

  // Each answer comes within the statement time-out, whatever the database does.
  const auto ask = [&](const std::string& target) {
    HttpClient client(site.port());
    const auto start = Clock::now();
    EXPECT_TRUE(client.Send(HttpClient::Get(target)));
    std::optional<Response> answer = client.Read(false, std::chrono::seconds(kStatementSeconds + 5));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(kStatementSeconds + 1)) << target;
    return answer;
  };
  std::optional<Response> before = ask("/allmovie.asp");
  ASSERT_TRUE(before && WholePage(*before));
  {
    // Several handles in the pool, all of them broken once the server stops.
    std::vector<std::thread> together;
    for (int i = 0; i < 4; ++i) together.emplace_back([&, i] { ask("/class.asp?page=" + std::to_string(i + 1)); });
    for (std::thread& t : together) t.join();
  }

  // Meanwhile two visitors keep asking: every request is answered, none
  // later than the statement time-out.
  std::atomic<bool> loading{true};
  std::atomic<int> unanswered{0};
  std::vector<std::thread> load;
  for (int v = 0; v < 2; ++v) {
    load.emplace_back([&] {
      while (loading) {
        HttpClient visitor(site.port());
        const auto start = Clock::now();
        visitor.Send(HttpClient::Get("/class.asp?page=2"));
        const std::optional<Response> answer =
            visitor.Read(false, std::chrono::seconds(kStatementSeconds + 5));
        if (!answer || Clock::now() - start > std::chrono::seconds(kStatementSeconds + 1)) ++unanswered;
      }
    });
  }

  server->Halt();
  ask("/allmovie.asp");  // may be cut short: its handle learns only now that the server is gone
  for (const char* target : {"/allmovie.asp", "/default.asp", "/look.asp?id1=1&id2=1"}) {
    std::optional<Response> answer = ask(target);
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ(DecodeGbk(answer->body()), "！") << target;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // idle handles are tried first
  std::optional<Response> later = ask("/allmovie.asp");
  ASSERT_TRUE(later);
  EXPECT_EQ(DecodeGbk(later->body()), "！");

  server->Start();
  std::optional<Response> back = ask("/allmovie.asp");
  loading = false;
  for (std::thread& t : load) t.join();
  EXPECT_EQ(unanswered, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->body(), before->body());
  const std::string log = site.ErrorOutput();
  EXPECT_NE(log.find("the catalogue cannot be reached: [ODBC]"), std::string::npos) << log;
  EXPECT_EQ(log.find(Slurp(fs::path(pattern) / "password").substr(0, 20)), std::string::npos);
  server.reset();
  fs::remove_all(pattern);
}

// A statement that waits on the database (here for a lock another session
// holds) fails after the statement time-out instead of holding its thread.
TEST(ServersOnPostgresTest, AStatementThatWaitsFailsAfterTheStatementTimeout) {
  PostgresServer server = PostgresServer::Shared();
  const std::string database = server.CreateDatabase();
  ServedSite site("threads = 2\n", {}, "",
                  server.CatalogueSection(database, "statement_timeout_seconds = 2\n"));
  ASSERT_EQ(RunProgram({"zelvo-catalogue", "init", "--demo", "--config", site.config().string()},
                       site.folder()).status, 0);
  std::unique_ptr<DatabaseHandle> locker = server.Open(database);
  locker->Run("begin transaction", {});
  locker->Run("lock table learning in access exclusive mode", {});

  HttpClient client(site.port());
  const auto start = Clock::now();
  ASSERT_TRUE(client.Send(HttpClient::Get("/movie.asp?id=3")));
  std::optional<Response> answer = client.Read(false, std::chrono::seconds(30));
  const auto took = Clock::now() - start;
  locker->Run("rollback transaction", {});
  ASSERT_TRUE(answer);
  // One statement waits its time-out; the page's later ones fail at once.
  EXPECT_GE(took, std::chrono::seconds(2));
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_EQ(answer->result(), http::status::ok);
}

}  // namespace
}  // namespace zelvo::e2e
