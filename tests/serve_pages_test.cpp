// The pages over real HTTP: what a browser sends reaches the pages, and what
// the pages set comes back, on a zelvo-serve with the demo catalogue.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "tests/serve_harness.h"
#include "tests/support/site_fixture.h"
#include "values/gbk.h"

namespace zelvo::e2e {
namespace {

// Each test starts its own ServedSite, sends requests through HttpClient, and checks the answer.
// Where a page writes to the catalogue, Count also reads catalogue.db directly while the server
// still runs. The tables are shared with the demo data, so totals are compared with a reading
// taken before the first request. Count gives -1 when the statement cannot be prepared or yields
// no row.
long long Count(const ServedSite& site, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open((site.folder() / "catalogue.db").c_str(), &db);
  sqlite3_stmt* st = nullptr;
  long long n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    n = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// cookie is spliced in among the header lines, so it must be empty or a whole line ending in \r\n.
// Content-Length counts the body after percent-encoding.
std::string SearchPost(const std::string& keyword, const std::string& cookie) {
  const std::string body = "keyword=" + PercentEncodeGbk(keyword) + "&typeid=" +
                           PercentEncodeGbk("片名") + "&imageField.x=3&imageField.y=4";
  return "POST /search.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n"
         "Referer: http://friend.example/links.html\r\n" +
         cookie + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(ServePagesTest, SearchFormInGbkAndTheReferrerCookieRoundTrip) {
  ServedSite site;
  const long long referrers = Count(site, "select count(*) from comeform");
  const long long titled = Count(site, "select count(*) from learning where title like '%之%'");
  // Without a matching title the label count below would compare zero with zero; this also stops a
  // -1 from Count before the cast to size_t.
  ASSERT_GT(titled, 0);

  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(SearchPost("之", "")));
  auto first = client.Read();
  ASSERT_TRUE(first);
  const std::string page = DecodeGbk(first->body());
  EXPECT_NE(page.find("<title>带有之关键字的电影</title>"), std::string::npos);
  // The label is expected twice per listed film, with at most 30 films listed: 7 matches give 14,
  // 45 give 60.
  EXPECT_EQ(testing::CountOf(page, "影片名称："), static_cast<size_t>(std::min(titled, 30LL)) * 2);
  EXPECT_EQ(std::string((*first)[http::field::set_cookie]), "useridt=oker; path=/; HttpOnly");
  EXPECT_EQ(Count(site, "select count(*) from comeform"), referrers + 1);
  EXPECT_EQ(Count(site, "select count(*) from comeform where comeform = "
                        "'http://friend.example/links.html'"),
            1);

  // The browser sends the cookie back: no second row.
  ASSERT_TRUE(client.Send(SearchPost("之", "Cookie: useridt=oker\r\n")));
  auto second = client.Read();
  ASSERT_TRUE(second);
  // Beast returns an empty value for an absent field, so this means no cookie was set again.
  EXPECT_TRUE((*second)[http::field::set_cookie].empty());
  EXPECT_EQ(Count(site, "select count(*) from comeform"), referrers + 1);
}

TEST(ServePagesTest, AnInvalidMovieNumberRedirectsToTheErrorPage) {
  ServedSite site;
  HttpClient client(site.port());
  // The number starts with valid digits, so a parse that stopped at the first letter would accept
  // it as 12.
  ASSERT_TRUE(client.Send(HttpClient::Get("/movie.asp?id=12abc")));
  auto res = client.Read();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result(), http::status::found);
  EXPECT_EQ(std::string((*res)[http::field::location]), "error.htm");
}

TEST(ServePagesTest, ConcurrentViewsOfOneMovieLoseNoCount) {
  ServedSite site("threads = 4\n");
  const long long before = Count(site, "select hits from learning where articleid = 12");
  constexpr int kClients = 8, kRequestsEach = 10;
  std::vector<std::thread> clients;
  std::atomic<int> answered = 0;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      HttpClient client(site.port());
      for (int r = 0; r < kRequestsEach; ++r) {
        // A client that fails stops early, which leaves answered short of 80.
        if (!client.Send(HttpClient::Get("/movie.asp?id=12"))) return;
        auto res = client.Read();
        if (res && res->result() == http::status::ok) ++answered;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(answered.load(), kClients * kRequestsEach);
  // Read after the joins. Two views that both read the same hits and wrote back one more would
  // leave the total below before + 80.
  EXPECT_EQ(Count(site, "select hits from learning where articleid = 12"),
            before + kClients * kRequestsEach);
}

}  // namespace
}  // namespace zelvo::e2e
