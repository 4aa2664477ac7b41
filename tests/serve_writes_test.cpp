// The two catalogue writes over real HTTP: every answered view is in the
// catalogue, while another program holds the write lock and when the server
// is killed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "tests/serve_harness.h"

namespace zelvo::e2e {
namespace {

// Another program's connection to the served catalogue.
class Catalogue {
 public:
  explicit Catalogue(const ServedSite& site) {
    sqlite3_open((site.folder() / "catalogue.db").c_str(), &db_);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Catalogue() { sqlite3_close(db_); }
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  long long Hits(int movie) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "select hits from learning where articleid = ?", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, movie);
    const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Clients viewing movie 12 until told to stop; counts the 200 answers.
class Viewers {
 public:
  Viewers(unsigned short port, int clients, int each) {
    for (int c = 0; c < clients; ++c) {
      threads_.emplace_back([this, port, each] {
        HttpClient client(port);
        for (int r = 0; r < each && !stop_; ++r) {
          if (!client.Send(HttpClient::Get("/movie.asp?id=12"))) return;
          auto res = client.Read();
          if (!res) return;
          answered_ += res->result() == http::status::ok;
        }
      });
    }
  }
  ~Viewers() { Join(); }
  void Stop() { stop_ = true; }
  int Join() {
    for (auto& t : threads_) t.join();
    threads_.clear();
    return answered_;
  }

 private:
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> answered_ = 0;
};

TEST(ServeWritesTest, ViewsUnderAHeldExclusiveLockAreAllWrittenWhenItClears) {
  ServedSite site("threads = 4\n", {}, "write_busy_timeout_ms = 200\n");
  Catalogue other(site);
  const long long before = other.Hits(12);
  ASSERT_EQ(other.Exec("begin exclusive"), SQLITE_OK);
  Viewers viewers(site.port(), 8, 10);
  // While the lock is held, site files and read-only pages are answered.
  for (const char* target : {"/help.htm", "/class.asp", "/allmovie.asp"}) {
    HttpClient client(site.port());
    ASSERT_TRUE(client.Send(HttpClient::Get(target)));
    auto res = client.Read();
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->result(), http::status::ok) << target;
  }
  const int answered = viewers.Join();
  EXPECT_EQ(answered, 80);
  EXPECT_EQ(other.Hits(12), before) << "written under another program's lock";
  ASSERT_EQ(other.Exec("commit"), SQLITE_OK);
  for (int i = 0; i < 200 && other.Hits(12) < before + answered; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(site.Stop(), 0);
  EXPECT_EQ(other.Hits(12), before + answered);
  const std::string err = site.ErrorOutput();
  EXPECT_NE(err.find("are delayed: database is locked"), std::string::npos) << err;
}

// Each view is committed before its answer is sent, so killing the server
// loses none that a client saw answered; at most the ones in flight were
// written without their answer arriving.
TEST(ServeWritesTest, NoAnsweredViewIsLostWhenTheServerIsKilled) {
  ServedSite site("threads = 4\n");
  constexpr int kClients = 8;
  const long long before = Catalogue(site).Hits(12);
  Viewers viewers(site.port(), kClients, 1000000);
  std::this_thread::sleep_for(1500ms);
  site.Stop(SIGKILL);
  viewers.Stop();
  const int answered = viewers.Join();
  EXPECT_GT(answered, 0);
  const long long written = Catalogue(site).Hits(12) - before;
  EXPECT_GE(written, answered);
  EXPECT_LE(written, answered + kClients);
}

}  // namespace
}  // namespace zelvo::e2e
