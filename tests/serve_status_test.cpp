// The status lines of the pages' answers through zelvo-serve: a catalogue
// that cannot be reached, and a movie number that names no movie.
#include <gtest/gtest.h>

#include "tests/serve_harness.h"
#include "tests/support/site_fixture.h"
#include "values/gbk.h"

namespace zelvo::e2e {
namespace {

TEST(ServeStatusTest, MovieNumberThatNamesNoMovieIsNotFoundWithThePage) {
  ServedSite site;
  HttpClient client(site.port());
  ASSERT_TRUE(client.Send(HttpClient::Get("/movie.asp?id=12")));
  auto found = client.Read();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->result(), http::status::ok);

  ASSERT_TRUE(client.Send(HttpClient::Get("/movie.asp?id=987654")));
  auto missing = client.Read();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->result(), http::status::not_found);
  const std::string page = DecodeGbk(missing->body());
  EXPECT_NE(page.find("没有提供在线观看"), std::string::npos) << "the page is written in full";
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

TEST(ServeStatusTest, UnreachableCatalogueIsUnavailableAndLoggedOnceByTheServer) {
  ServedSite site;
  fs::remove(site.folder() / "catalogue.db");
  HttpClient client(site.port());
  for (const char* target : {"/", "/class.asp", "/allmovie.asp", "/movie.asp?id=12",
                             "/search.asp?keyword=x"}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(client.Send(HttpClient::Get(target)));
    auto res = client.Read();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->result(), http::status::service_unavailable);
    EXPECT_EQ(std::string((*res)[http::field::retry_after]), "30");
    EXPECT_NE(DecodeGbk(res->body()).find("！"), std::string::npos);
  }
  // One line names the cause; the outage does not flood the log.
  const std::string err = site.ErrorOutput();
  EXPECT_EQ(testing::CountOf(err, "the catalogue cannot be reached"), 1u) << err;
  EXPECT_NE(err.find("unable to open database file"), std::string::npos) << err;
  EXPECT_EQ(err.find(ServedSite::kPassword), std::string::npos);
  EXPECT_FALSE(fs::exists(site.folder() / "QuillonLog.Log")) << "the component's log stays silent";
}

}  // namespace
}  // namespace zelvo::e2e
