// The home page as a whole: its frame, the focus slideshow's links, what it
// ignores, how it survives failing blocks, and one realistic page compared
// with tests/golden/default.html.
#include <gtest/gtest.h>

#include <string>

#include "tests/default_page_sections.h"
#include "tests/support/golden_file.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::CountOf;
using testing::HotListRows;
using testing::Movie;
using testing::NewestList;
using testing::Panorama;
using testing::RecommendedStrip;
using testing::SiteFixture;

// Takes what stands between the opening quote of `links` and the next quote followed by CRLF. The
// page joins three links with bars, so a page with none set gives "||"; an empty result means the
// line was not found.
std::string LinksLine(const std::string& body) {
  return testing::Between(body, "var \r\nlinks='", "'\r\n");
}

TEST(HomeFocusSlideshowTest, LinksAreEmptyWhenNoFlashUrlIsSet) {
  SiteFixture site;
  const std::string body = site.Render("/default.asp").body;
  // Both bars stay when no link is set, so each link keeps the place of its picture in `pics` and
  // its number in `texts`.
  EXPECT_NE(body.find("var pics='admin/upimg/1.jpg|admin/upimg/2.jpg|admin/upimg/3.jpg'\r\n"
                      "var \r\nlinks='||'\r\nvar texts='1、|2、|3、'\r\n"),
            std::string::npos);
}

TEST(HomeFocusSlideshowTest, LinksAreTheFlashUrlsAsStored) {
  SiteFixture site;
  site.AppendConfig(
      "[pages.\"default.asp\"]\n"
      "flashurl1 = \"movie.asp?id=1&x=<b>\"\n"
      "flashurl2 = \"http://other/电影\"\n"
      "flashurl3 = \"c\"\n");
  // The `&`, the `<b>` and the Chinese characters come out as configured: nothing is HTML-escaped
  // or URL-encoded on the way into the script string.
  EXPECT_EQ(LinksLine(site.Render("/default.asp").body),
            "movie.asp?id=1&x=<b>|http://other/电影|c");
}

TEST(HomeFocusSlideshowTest, LinksOfEveryScalarTypeAreWrittenAsTheirText) {
  SiteFixture site;
  // The values stand unquoted, so the configuration holds an integer, a float and a boolean
  // instead of strings. The boolean is written with a capital, as "True".
  site.AppendConfig("[pages.\"default.asp\"]\nflashurl1 = 12\nflashurl2 = 2.5\nflashurl3 = true\n");
  EXPECT_EQ(LinksLine(site.Render("/default.asp").body), "12|2.5|True");
}

TEST(HomeFocusSlideshowTest, OnlyTheSecondSet) {
  SiteFixture site;
  site.AppendConfig("[pages.\"default.asp\"]\nflashurl2 = \"b\"\n");
  // An unset link is written as empty text and not left out, so "b" stays in second place, beside
  // the second picture.
  EXPECT_EQ(LinksLine(site.Render("/default.asp").body), "|b|");
}

TEST(HomePageTest, BeginsWithTheStyleSheetAndEndsWithTheLowerBand) {
  SiteFixture site;
  const std::string body = site.Render("/default.asp").body;
  const std::string start =
      "\r\n<link href=\"indeximg/DefaultSkin.css\" type=\"text/css\" rel=\"stylesheet\">\r\n"
      " \r\n<body>\r\n<table class=\"top_tdbgall\" style=\"WORD-BREAK: break-all\"";
  EXPECT_EQ(body.substr(0, start.size()), start);
  // The page opens `<body>` but has no `<html>`, `<head>` or `<title>`, and closes neither body
  // nor document.
  for (const char* absent : {"<html", "<head", "<title", "</body>", "</html>"}) {
    EXPECT_EQ(body.find(absent), std::string::npos) << absent;
  }
  const std::string end = "    </td>\r\n  </tr>\r\n</table>\r\n";
  EXPECT_EQ(body.substr(body.size() - end.size()), end);
  // The opening quote is part of both search texts. Without it, the second one would also match
  // inside the "../indeximg" address and count 2.
  EXPECT_EQ(CountOf(body, "\"../indeximg/ad_rmb1.gif\""), 1u);
  EXPECT_EQ(CountOf(body, "\"indeximg/ad_rmb1.gif\""), 1u);
}

TEST(HomePageTest, ReadsNothingFromTheRequest) {
  SiteFixture site;
  site.AddCategory("动作片");
  Movie m;
  m.articleid = 1;
  m.best = 1;
  site.AddMovie(m);
  const std::string plain = site.Render("/default.asp").body;
  // The id, category and search words fit the stored movie and category, so a page that read any
  // of them could show it. Both renders use one site, so nothing the first leaves behind may
  // change the second either.
  EXPECT_EQ(site.Render("/default.asp?typeid=动作片&page=2&id=1&keyword=x",
                        {.method = "POST",
                         .forms = {"keyword=片", "typeid=演员"},
                         .cookies = {"useridt=oker", "id8=3"},
                         .headers = {"Referer: http://elsewhere/"}})
                .body,
            plain);
}

TEST(HomePageTest, FailingBlocksLeaveTheRestOfThePage) {
  SiteFixture site;
  site.AddCategory("动作片");
  // Categories are kept elsewhere, so they outlive this drop; what needs the movies fails.
  site.Sql("drop table learning");
  const std::string body = site.Render("/default.asp").body;
  EXPECT_EQ(RecommendedStrip(body), "  <tr>\r\n    \r\n");
  EXPECT_EQ(NewestList(body), "<p align='center'> 该类型目前还没有任何推荐电影</p>");
  EXPECT_EQ(HotListRows(body), "");
  const std::string panorama = Panorama(body);
  // The category's name is still written, but with no movies to list its cell holds no link.
  EXPECT_NE(panorama.find("</font>动作片</td>"), std::string::npos);
  EXPECT_EQ(panorama.find("<a href="), std::string::npos);
  EXPECT_NE(body.find("影片播放器（必装）"), std::string::npos);
  EXPECT_NE(body.find("本站仅提供影视欣赏方面的信息和链接"), std::string::npos);
  // "</table>" and its CRLF are 8 + 2 = 10 characters: the page runs to its very end after the
  // failures.
  EXPECT_EQ(body.substr(body.size() - 10), "</table>\r\n");
  // Only the two counters log; the page body's failures are skipped.
  const std::string log = site.Log();
  // Each log line ends in one CRLF, so this counts lines.
  EXPECT_EQ(CountOf(log, "\r\n"), 2u) << log;
  EXPECT_NE(log.find("\\default.asp, todays: "), std::string::npos);
  EXPECT_NE(log.find("\\default.asp, gettipnum1: "), std::string::npos);
}

// A small but complete catalogue: five categories, hidden and recommended
// movies, long titles and descriptions, an empty poster address.
void FillRealisticCatalogue(SiteFixture& site) {
  for (const char* c : {"动作片", "喜剧片", "爱情片", "科幻片", "连续剧"}) site.AddCategory(c);
  struct Row {
    int id;
    const char* title;
    const char* category;
    int canlook, best, hits;
    const char* domurl;
    const char* content;
  };
  // Hidden movies (`canlook` 3) are placed to show up if they slip through: 6 is recommended and
  // has the most hits, 9 is the newest. Seven movies stay visible, one more than the newest list
  // takes, and five of them are recommended, one more than fills a strip row. Title 4 has twelve
  // characters, past the cuts of both blocks, and no poster.
  const Row rows[] = {
      {1, "英雄本色", "动作片", 0, 1, 320, "admin/upimg/p1.jpg", "兄弟情义，江湖恩怨。"},
      {2, "喜剧之王", "喜剧片", 0, 1, 510, "admin/upimg/p2.jpg", "一个跑龙套的演员的梦想。"},
      {3, "甜蜜蜜", "爱情片", 0, 0, 275, "admin/upimg/p3.jpg", "两个异乡人在香港相遇相爱的十年故事。"},
      {4, "未来战士之机械纪元完全版", "科幻片", 0, 1, 99, "", "未来世界，人类与机器的最后一战，谁能主宰地球的命运？"},
      {5, "大话西游", "喜剧片", 0, 1, 888, "admin/upimg/p5.jpg", "至尊宝与紫霞仙子。"},
      {6, "内部试映", "动作片", 3, 1, 9999, "admin/upimg/p6.jpg", "尚未公开。"},
      {7, "天龙八部第一集", "连续剧", 0, 0, 150, "admin/upimg/p7.jpg", "金庸武侠名著改编。"},
      {8, "警察故事", "动作片", 0, 1, 640, "admin/upimg/p8.jpg", "陈家驹的故事。"},
      {9, "新片预告", "科幻片", 3, 0, 5, "admin/upimg/p9.jpg", "敬请期待。"},
  };
  for (const Row& r : rows) {
    Movie m;
    m.articleid = r.id;
    m.title = r.title;
    m.category = r.category;
    m.canlook = r.canlook;
    m.best = r.best;
    m.hits = r.hits;
    m.domurl = r.domurl;
    m.content = r.content;
    site.AddMovie(m);
  }
  site.AppendConfig(
      "[pages.\"default.asp\"]\n"
      "flashurl1 = \"movie.asp?id=5\"\nflashurl2 = \"movie.asp?id=2\"\nflashurl3 = \"tjmovie.asp\"\n");
}

TEST(HomePageTest, WholePageInEmissionOrder) {
  SiteFixture site;
  FillRealisticCatalogue(site);
  const auto r = site.Render("/default.asp");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("content-type"), "text/html; charset=gb2312");
  const std::string golden = testing::GoldenText("default.html", r.body);
  // Stops here when there is no golden text, before the whole page is compared with nothing.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(r.body, golden);
  // An empty log speaks for the counters alone. A failing block of the page body is skipped
  // without a line and shows only in the comparison above.
  EXPECT_EQ(site.Log(), "");
}

}  // namespace
}  // namespace zelvo
