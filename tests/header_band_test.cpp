// The header band every page but look.asp opens with: its tables, the
// category bar from table `type`, the bookmark address and the counters.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/listing_probe.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::Between;
using testing::CountOf;
using testing::Movie;
using testing::SiteFixture;

// The seven pages that carry the band, each with a request that shows it.
constexpr const char* kPagesWithTheBand[] = {
    "/default.asp", "/allmovie.asp",  "/class.asp",   "/tjmovie.asp",
    "/newmovie.asp", "/movie.asp?id=1", "/search.asp?keyword=x"};

const std::string kBandStart =
    R"(<table class="top_tdbgall" style="WORD-BREAK: break-all" cellSpacing="0" cellPadding="0" width="1002" align="center" border="0">)";

// The band from its outer table to its closing " </table>".
std::string Band(const std::string& body) { return Between(body, kBandStart, "\r\n </table>"); }

// The bar of the date and the counters, from its cell to the band's end.
std::string DateAndCounterBar(const std::string& body) {
  return Between(Band(body) + "\r\n </table>", R"(background="indeximg/ad_ggbg.gif")",
                 "\r\n </table>");
}

TEST(HeaderBandTest, DateBarNestsTwoTablesThatGiveOnlyTheirWidth) {
  SiteFixture site;
  site.AddCategory("动作片");
  site.AddMovie(Movie{.articleid = 1, .title = "x"});
  for (const char* target : kPagesWithTheBand) {
    const std::string bar = DateAndCounterBar(site.Render(target).body);
    ASSERT_FALSE(bar.empty()) << target;
    EXPECT_EQ(CountOf(bar, "<table"), 3u) << target;
    EXPECT_EQ(CountOf(bar, R"(<table width="100%" cellSpacing="0" cellPadding="0" border="0">)"),
              1u)
        << "the bar's own table: " << target;
    EXPECT_NE(bar.find("<td width=\"23%\">\r\n        <table width=\"100%\">\r\n"),
              std::string::npos)
        << "the date's table: " << target;
    EXPECT_NE(bar.find("<td width=\"77%\" align=\"middle\">\r\n        <table width=\"100%\">\r\n"),
              std::string::npos)
        << "the counters' table: " << target;
  }
}

TEST(HeaderBandTest, CategoryBarBookmarkAndCounters) {
  const std::string kHome = R"(<a href="/"><font color="#FFFFFF">首 页</font></a>)";
  const std::string kAllMovies =
      "\r\n"
      R"(<font color="#FFFFFF">| <a href="allmovie.asp"><font color="#00CE00">全部电影</font></a></font></td>)";
  const std::string kCounters =
      R"(今天更新</span>：<font color="#FF0000">%T </font>部</span> 本站共有：<font color="#ff0000">%A</font> 部电影)";
  const auto counters = [&](const std::string& today, const std::string& all) {
    std::string text = kCounters;
    text.replace(text.find("%T"), 2, today);
    text.replace(text.find("%A"), 2, all);
    return text;
  };

  SiteFixture empty;
  SiteFixture filled;
  filled.AddCategory("动作片");
  filled.AddCategory(R"(<b>it's</b>)");  // written as stored, in the table's order
  filled.AddMovie(Movie{.articleid = 1, .canlook = 3, .dateandtime = "2001-02-03 04:05:06"});
  filled.AddMovie(Movie{.articleid = 2});  // added today
  filled.Sql("update learning set dateandtime=datetime('now','localtime') where articleid=2");
  const struct {
    const SiteFixture* site;
    std::string categories;  // between the home link and the all-movies link
    std::string counters;
  } cases[] = {
      {&empty, "没有栏目：", counters("0", "0")},
      {&filled,
       "\r\n"
       R"(<font color="#FFFFFF">|</font> <a href="class.asp?typeid=动作片"><font color="#FFFFFF">动作片</font></a>)"
       "\r\n"
       R"(<font color="#FFFFFF">|</font> <a href="class.asp?typeid=<b>it's</b>"><font color="#FFFFFF"><b>it's</b></font></a>)",
       counters("1", "2")},  // the hidden movie counts in the total
  };
  for (const auto& c : cases) {
    for (const char* target : kPagesWithTheBand) {
      const std::string band = Band(c.site->Render(target).body);
      EXPECT_NE(band.find(kHome + c.categories + kAllMovies), std::string::npos) << target;
      EXPECT_NE(band.find("javascript:window.external.addFavorite('http://site/','免费电影');"),
                std::string::npos)
          << target;
      EXPECT_NE(band.find(c.counters), std::string::npos) << target;
    }
  }
}

}  // namespace
}  // namespace zelvo
