// The connection prologue every page begins with, seen through zelvo-render.
#include <gtest/gtest.h>

#include "component/class_table.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::SiteFixture;

TEST(PrologueTest, UnreachableCatalogueGivesTheFailureMarkAlone) {
  SiteFixture site;
  site.BreakCatalogue();
  for (const PageClass& c : PageClasses()) {
    // movie.asp needs an integer id to write its page; the others ignore it.
    const auto r = site.Render("/" + std::string(c.page) + "?id=1");
    EXPECT_EQ(r.status, 503) << c.page;
    EXPECT_EQ(r.Header("retry-after"), "30") << c.page;
    EXPECT_EQ(r.body, c.page == "movie.asp" ? "<html>\r\n！" : "！") << c.page;
    EXPECT_EQ(r.Header("content-type"), "text/html; charset=gb2312");
  }
  EXPECT_EQ(site.Log(), "") << "the failure is cleared, not logged";
}

TEST(PrologueTest, OpenCatalogueStartsWithCrlf) {
  SiteFixture site;
  for (const PageClass& c : PageClasses()) {
    // movie.asp needs an integer id to write its page; the others ignore it.
    const auto r = site.Render("/" + std::string(c.page) + "?id=1");
    const std::string start = c.page == "movie.asp" ? "<html>\r\n\r\n" : "\r\n";
    EXPECT_EQ(r.body.substr(0, start.size()), start) << c.page;
    EXPECT_EQ(r.body.find("！"), std::string::npos) << c.page;
  }
}

TEST(PrologueTest, ConnectionSettingsGivenAsPagePropertiesHaveNoEffect) {
  SiteFixture site;
  site.AppendConfig("[pages.\"allmovie.asp\"]\nsqldatabase = \"/nonexistent/x.db\"\n");
  EXPECT_EQ(site.Render("/allmovie.asp").body.find("！"), std::string::npos);
}

}  // namespace
}  // namespace zelvo
