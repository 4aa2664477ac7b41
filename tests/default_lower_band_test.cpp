// The home page's hot list box and category panorama, on small catalogues.
#include <gtest/gtest.h>

#include <string>

#include "tests/default_page_sections.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::Between;
using testing::CountOf;
using testing::HotListFoot;
using testing::HotListRows;
using testing::Movie;
using testing::Panorama;
using testing::SiteFixture;

// Makes a movie with a poster path relative to the site, such as admin/upimg/p4.jpg for id 4; the
// page puts the site address in front. Fields not set here keep the fixture's defaults.
Movie Titled(int id, const std::string& title, const std::string& category) {
  Movie m;
  m.articleid = id;
  m.title = title;
  m.category = category;
  m.domurl = "admin/upimg/p" + std::to_string(id) + ".jpg";
  return m;
}

// Movies 1 to 35 have 1001 to 1035 views, so rank r belongs to id 36 - r: rank 1 is id 35 with
// 1035 views, rank 30 is id 6, and ids 1 to 5 fall off the list.
TEST(HomeHotListTest, ThirtyRowsRankedByViewsWithImagesForTheFirstTen) {
  SiteFixture site;
  for (int id = 1; id <= 35; ++id) {
    Movie m = Titled(id, "热" + std::to_string(id), "动作片");
    m.hits = 1000 + id;  // the newest is watched most
    site.AddMovie(m);
  }
  Movie hidden = Titled(99, "隐藏", "动作片");
  // Hidden from the list, though its views would put it first. If the filter were lost it would
  // take rank 1 and push every other movie down by one.
  hidden.canlook = 3;
  hidden.hits = 100000;
  site.AddMovie(hidden);

  const std::string rows = HotListRows(site.Render("/default.asp").body);
  // Rows are counted by their opening tag, so this number does not depend on what the cells hold.
  EXPECT_EQ(CountOf(rows, "<tr class=\"line-bg\""), 30u);
  for (int rank = 1; rank <= 10; ++rank) {
    EXPECT_NE(rows.find("<img src=\"indeximg/top" + std::to_string(rank) +
                        ".gif\" width=\"14\" height=\"14\">"),
              std::string::npos)
        << rank;
  }
  // The images stop at ten; from rank 11 on the number is written as text in the eng_S style.
  EXPECT_EQ(rows.find("indeximg/top11.gif"), std::string::npos);
  for (int rank = 11; rank <= 30; ++rank) {
    EXPECT_NE(rows.find("<font class=\"eng_S\"><span style=\"BACKGROUND-COLOR: #ffffff\">" +
                        std::to_string(rank) + "</span></font>"),
              std::string::npos)
        << rank;
  }
  EXPECT_EQ(rows.find(">31<"), std::string::npos);
  EXPECT_EQ(rows.find("隐藏"), std::string::npos);
  // Rank 1 is the most watched, rank 30 the thirtieth.
  EXPECT_NE(rows.find("top1.gif\" width=\"14\" height=\"14\"></td>\r\n"
                      "<td width=\"156\" height=\"20\"><a href=\"movie.asp?id=35\" "
                      "target=\"_blank\">热35</a></td>\r\n"
                      "<td width=\"35\" height=\"20\"><p align=\"center\">1035</td>"),
            std::string::npos)
      << rows;
  // Rank 30 is checked together with its link, which ties the number to the right movie and not
  // just to a row.
  EXPECT_NE(rows.find(">30</span></font></td>\r\n<td width=\"156\" height=\"20\"><a "
                      "href=\"movie.asp?id=6\""),
            std::string::npos);
}

// With three movies no rank gets past ten, so the style of the written numbers must not occur at
// all. The equal titles do not matter, as only rows are counted.
TEST(HomeHotListTest, FewMoviesAllShowRankImages) {
  SiteFixture site;
  for (int id = 1; id <= 3; ++id) site.AddMovie(Titled(id, "片", "动作片"));
  const std::string rows = HotListRows(site.Render("/default.asp").body);
  EXPECT_EQ(CountOf(rows, "<tr class=\"line-bg\""), 3u);
  EXPECT_EQ(rows.find("eng_S"), std::string::npos);
}

// The only movie is hidden, so the list is as empty as with no movies, yet the part below it is
// still written in full.
TEST(HomeHotListTest, NoVisibleMovieGivesNoRowsAndStillTheRealPlayerLink) {
  SiteFixture site;
  Movie hidden = Titled(1, "隐藏", "动作片");
  hidden.canlook = 3;
  site.AddMovie(hidden);
  const std::string body = site.Render("/default.asp").body;
  EXPECT_EQ(HotListRows(body), "");
  const std::string foot = HotListFoot(body);
  EXPECT_NE(foot.find("<a href=\"http://soft/search.php?sor=00&ss_name=RealPlayer%20V10\" "
                      "target=\"_blank\" title=\"本站电影必须使用RealPlay 10播放\">"),
            std::string::npos)
      << foot;
  EXPECT_NE(foot.find("影片播放器（必装）"), std::string::npos);
  // The home page links no decoder.
  EXPECT_EQ(foot.find("DivX"), std::string::npos);
  EXPECT_EQ(foot.find("影片解码器"), std::string::npos);
}

// Without categories the opening tag of the outer table is never written, but its closing tag is.
// The text is compared whole to keep exactly that.
TEST(PanoramaTest, NoCategoryWritesTheMarkAndTheTablesClosing) {
  SiteFixture site;
  EXPECT_EQ(Panorama(site.Render("/default.asp").body), "没有栏目：\r\n</table>");
}

// Dropping the table makes the category query fail while the movies stay readable. The page must
// look as it does with no categories, keep the rest of its content and log nothing.
TEST(PanoramaTest, FailingCategoryQueryTakesTheEmptyBranch) {
  SiteFixture site;
  site.AddMovie(Titled(1, "甲", "动作片"));
  site.Sql("drop table type");
  const std::string body = site.Render("/default.asp").body;
  EXPECT_EQ(Panorama(body), "没有栏目：\r\n</table>");
  // The hot list beside it is unaffected.
  EXPECT_NE(HotListRows(body).find(">甲</a>"), std::string::npos);
  EXPECT_EQ(site.Log(), "");
}

// Three categories fill one row and the left half of a second. The right half still gets its cell,
// holding only the start of a category table, so left poster cells number two and right ones one.
TEST(PanoramaTest, TwoCategoriesToARowAndAnOddOneLeavesOnlyTheTableStart) {
  SiteFixture site;
  for (const char* c : {"动作片", "喜剧片", "爱情片"}) site.AddCategory(c);
  site.AddMovie(Titled(1, "甲", "动作片"));
  site.AddMovie(Titled(2, "乙", "喜剧片"));
  site.AddMovie(Titled(3, "丙", "爱情片"));
  const std::string panorama = Panorama(site.Render("/default.asp").body);
  // Ends inside an open font tag: this much is written before it is known whether a category
  // follows.
  const std::string table_start =
      "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td "
      "colspan=\"2\" height=\"20\"><font size=\"2\">";
  EXPECT_EQ(panorama.find("\r\n<table width=\"510\" cellpadding=\"0\" cellspacing=\"0\">"), 0u);
  EXPECT_EQ(CountOf(panorama, "\r\n<tr>\r\n<td align=\"center\" width=\"272\">"), 2u);
  // Left cells have the 98-wide poster cell, right ones the 90-wide.
  EXPECT_EQ(CountOf(panorama, "<td width=\"98\" valign=\"top\">"), 2u);
  EXPECT_EQ(CountOf(panorama, "<td width=\"90\" valign=\"top\">"), 1u);
  const size_t first = panorama.find("动作片"), second = panorama.find("喜剧片"),
               third = panorama.find("爱情片");
  // A name that is not found gives npos, the largest value, so the two comparisons below fail by
  // themselves if the first or second is missing. Only the third needs a check of its own.
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // The second row's right cell: the table start, then the cell closes.
  const std::string tail = "<td align=\"center\" valign=\"top\" width=\"272\">" + table_start +
                           "\r\n</table></td>\r\n</tr>\r\n</table>";
  // Guards the subtraction below, which would wrap round to a huge position if the page were
  // shorter than the expected ending.
  ASSERT_GT(panorama.size(), tail.size());
  EXPECT_EQ(panorama.substr(panorama.size() - tail.size()), tail);
}

// Pins one whole block byte for byte, line breaks included. The title has twelve characters: the
// image's alt text keeps all of them, while the link shows the first eleven. The single category
// also leaves an empty right cell, which ends the expected text.
TEST(PanoramaTest, CategoryBlockLayout) {
  SiteFixture site;
  site.AddCategory("动作片");
  site.AddMovie(Titled(4, "一二三四五六七八九十甲乙", "动作片"));
  EXPECT_EQ(Panorama(site.Render("/default.asp").body),
            "\r\n<table width=\"510\" cellpadding=\"0\" cellspacing=\"0\">"
            "\r\n<tr>\r\n<td align=\"center\" width=\"272\">"
            "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td "
            "colspan=\"2\" height=\"20\"><font size=\"2\">&nbsp;&nbsp;</font>动作片</td></tr>\r\n"
            "<tr>\r\n<td width=\"98\" valign=\"top\">\r\n"
            "<table cellSpacing=\"1\" cellPadding=\"3\" bgColor=\"#cccccc\" border=\"0\"><tr><td "
            "width=\"90\" height=\"107\" bgColor=\"#ffffff\">\r\n"
            "<a href=\"movie.asp?id=4\" align=\"right\" target=\"_blank\">\r\n"
            "<img src=\"http://site/admin/upimg/p4.jpg\" alt=\"一二三四五六七八九十甲乙\" "
            "width=\"90\" height=\"107\" border=\"0\"></a></td></tr></table></td>\r\n"
            "<td width=\"150\">\r\n"
            "<a href=\"movie.asp?id=4\" align=\"right\" target=\"_blank\">一二三四五六七八九十甲"
            "</a><br></td></tr>\r\n"
            "<tr><td colspan=\"2\" height=\"2\"><spacer type=\"block\" width=\"5\"></td></tr>\r\n"
            "<tr><td colspan=\"2\" height=\"1\" background=\"indeximg/tm_line3.gif\"></td></tr>"
            "\r\n</table> </center></td>\r\n"
            "<td align=\"center\" width=\"2\">　</td>\r\n"
            "<td align=\"center\" valign=\"top\" width=\"272\">"
            "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td "
            "colspan=\"2\" height=\"20\"><font size=\"2\">"
            "\r\n</table></td>\r\n</tr>\r\n</table>");
}

// The poster cell and the titles cell of the first category block.
std::string PosterCell(const std::string& panorama) {
  // Takes the first block in the text it is given. To look at a later category, pass the text from
  // that category's name on.
  return Between(panorama, "bgColor=\"#ffffff\">", "</td></tr></table></td>");
}
std::string TitlesCell(const std::string& panorama) {
  return Between(panorama, "<td width=\"150\">", "</td></tr>");
}

// The two cells follow different rules. The poster skips the hidden movie 9 and shows 8. The
// titles take the six newest of the category, hidden or not, which are 9, 8, 7, 6, 5 and 4, so 4
// is the last one in and 3 is left out.
TEST(PanoramaTest, PosterIsTheNewestVisibleMovieWhileTitlesIncludeHiddenOnes) {
  SiteFixture site;
  site.AddCategory("动作片");
  for (int id = 1; id <= 8; ++id) site.AddMovie(Titled(id, "片" + std::to_string(id), "动作片"));
  Movie hidden = Titled(9, "隐藏片", "动作片");
  hidden.canlook = 3;
  site.AddMovie(hidden);
  // Newer than all the others, so it would lead both cells if the category were not part of the
  // queries.
  site.AddMovie(Titled(10, "别类", "喜剧片"));  // another category's newer movie
  const std::string panorama = Panorama(site.Render("/default.asp").body);
  const std::string poster = PosterCell(panorama);
  EXPECT_NE(poster.find("<a href=\"movie.asp?id=8\""), std::string::npos) << poster;
  EXPECT_NE(poster.find("alt=\"片8\""), std::string::npos);
  EXPECT_EQ(CountOf(poster, "<img "), 1u);
  const std::string titles = TitlesCell(panorama);
  EXPECT_EQ(CountOf(titles, "<a href="), 6u);
  // Found at position 0, which means that the hidden movie is the first title in the cell.
  EXPECT_EQ(titles.find("\r\n<a href=\"movie.asp?id=9\" align=\"right\" target=\"_blank\">隐藏片"),
            0u)
      << titles;
  EXPECT_NE(titles.find(">片4</a><br>"), std::string::npos);
  EXPECT_EQ(titles.find(">片3</a>"), std::string::npos);
  EXPECT_EQ(titles.find("别类"), std::string::npos);
}

// The poster cell stays completely empty, with no placeholder image, because there is no movie to
// link to.
TEST(PanoramaTest, OnlyHiddenMoviesGiveNoPosterButTheirTitles) {
  SiteFixture site;
  site.AddCategory("动作片");
  Movie hidden = Titled(1, "隐藏片", "动作片");
  hidden.canlook = 3;
  site.AddMovie(hidden);
  const std::string panorama = Panorama(site.Render("/default.asp").body);
  EXPECT_EQ(PosterCell(panorama), "");
  EXPECT_EQ(TitlesCell(panorama),
            "\r\n<a href=\"movie.asp?id=1\" align=\"right\" target=\"_blank\">隐藏片</a><br>");
}

// The heading is still written, and both cells come out empty rather than the block being dropped.
TEST(PanoramaTest, CategoryWithoutMoviesHasEmptyCells) {
  SiteFixture site;
  site.AddCategory("纪录片");
  const std::string panorama = Panorama(site.Render("/default.asp").body);
  EXPECT_NE(panorama.find("&nbsp;&nbsp;</font>纪录片</td></tr>"), std::string::npos);
  EXPECT_EQ(PosterCell(panorama), "");
  EXPECT_EQ(TitlesCell(panorama), "");
}

// The bare site address as an image source would make every browser fetch
// the home page again as a picture.
TEST(PanoramaTest, EmptyPosterAddressShowsThePlaceholder) {
  SiteFixture site;
  site.AddCategory("动作片");
  // The movie is visible and chosen for the poster, but its image path is empty. This differs from
  // having no movie, where no image is written at all.
  Movie m = Titled(1, "无图", "动作片");
  m.domurl = "";
  site.AddMovie(m);
  const std::string poster = PosterCell(Panorama(site.Render("/default.asp").body));
  EXPECT_NE(poster.find("<img src=\"http://site/IMAGES/nopic.gif\" alt=\"无图\""),
            std::string::npos)
      << poster;
  EXPECT_EQ(poster.find("src=\"http://site/\""), std::string::npos);
}

// The first name has a quote that would end a string literal early; the second would turn the
// condition into one that is always true. Both have to appear in the page as written and select
// only movies whose category is that exact text.
TEST(PanoramaTest, CategoryNamesReachTheQueriesAsValues) {
  SiteFixture site;
  // Spliced into the SQL text, either name would break the query or select
  // every category's movies.
  site.AddCategory("O'Brien");
  site.AddCategory("x' or '1'='1");
  site.AddMovie(Titled(1, "奥布莱恩", "O'Brien"));
  // Its category is not among those added, so this title can show up only if a query matches too
  // much.
  site.AddMovie(Titled(2, "其他", "别的"));
  const std::string panorama = Panorama(site.Render("/default.asp").body);
  EXPECT_NE(panorama.find("</font>O'Brien</td>"), std::string::npos);
  EXPECT_NE(PosterCell(panorama).find("alt=\"奥布莱恩\""), std::string::npos);
  EXPECT_EQ(TitlesCell(panorama),
            "\r\n<a href=\"movie.asp?id=1\" align=\"right\" target=\"_blank\">奥布莱恩</a><br>");
  // The second category matches nothing.
  const std::string right = panorama.substr(panorama.find("x' or '1'='1"));
  // The text was cut at the second name, so both helpers now read the second block instead of the
  // first.
  EXPECT_EQ(PosterCell(right), "");
  EXPECT_EQ(TitlesCell(right), "");
}

}  // namespace
}  // namespace zelvo
