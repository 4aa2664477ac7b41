// allmovie.asp: every category with its visible movies, five to a line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/listing_probe.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::AddMovies;
using testing::Between;
using testing::CountOf;
using testing::Movie;
using testing::SiteFixture;

// The link text is 影片 followed by the id, so this fits only movies titled that way, as those from
// AddMovies are.
std::string MovieCell(int id) {
  return R"(<td width="155"><a href="movie.asp?id=)" + std::to_string(id) +
         R"(" target="_blank">影片)" + std::to_string(id) + "</a></td>\r\n";
}

// What follows a category's name cell up to its first movie.
const std::string kRowOpen =
    "\r\n        <td width=\"897\" height=\"20\">\r\n"
    R"(        <table border="0" cellpadding="0" cellspacing="0" style="border-collapse: collapse" width="100%" id="AutoNumber1">)"
    "\r\n          <tr>\r\n";
// Ends one table row and opens the next, after every fifth movie.
const std::string kLineBreak = " </tr>\r\n          <tr>\r\n";
const std::string kCategoryEnd = " </tr>\r\n        </table>";

// The movie cells of a category's row, from its name cell to the row's end.
std::string CategoryRow(const std::string& body, const std::string& category) {
  // The expected strings stop short of kCategoryEnd, as it only marks where the cut ends.
  return Between(body, R"(<p align="center">)" + category + "</td>", kCategoryEnd);
}

TEST(AllMovieTest, FiveTitlesToALineNewestFirst) {
  SiteFixture site;
  site.AddCategory("五部");
  site.AddCategory("七部");
  AddMovies(site, 1, 5, "五部");
  AddMovies(site, 11, 17, "七部");
  const auto r = site.Render("/allmovie.asp");
  std::string five = kRowOpen, seven = kRowOpen;
  for (int id = 5; id >= 1; --id) five += MovieCell(id);
  // The break follows the fifth movie even when no sixth comes, so a category of exactly five ends
  // with an empty row.
  five += kLineBreak;
  for (int id = 17; id >= 11; --id) {
    seven += MovieCell(id);
    // Movies 17 down to 13 are the first five, so the break falls after 13, and 12 and 11 stand on
    // the second line.
    if (id == 13) seven += kLineBreak;
  }
  EXPECT_EQ(CategoryRow(r.body, "五部"), five);
  EXPECT_EQ(CategoryRow(r.body, "七部"), seven);
}

TEST(AllMovieTest, CategoriesWithoutVisibleMoviesAndHiddenMovies) {
  SiteFixture site;
  site.AddCategory("空");
  // The apostrophe would end an SQL string early if the name were put into a query unescaped.
  site.AddCategory("O'Brien片");
  AddMovies(site, 1, 2, "O'Brien片");
  Movie hidden;
  hidden.articleid = 3;
  hidden.title = "隐藏";
  hidden.category = "O'Brien片";
  // With this value the movie is left out of the listing.
  hidden.canlook = 3;
  site.AddMovie(hidden);
  hidden.articleid = 4;
  hidden.category = "空";
  site.AddMovie(hidden);
  // No category row has this name, so movie 5 is counted but never listed.
  AddMovies(site, 5, 5, "无此栏目");
  const auto r = site.Render("/allmovie.asp");
  EXPECT_EQ(CategoryRow(r.body, "空"), kRowOpen + "该栏目还没有影片");
  EXPECT_EQ(CategoryRow(r.body, "O'Brien片"), kRowOpen + MovieCell(2) + MovieCell(1));
  EXPECT_EQ(r.body.find("隐藏"), std::string::npos);
  EXPECT_EQ(r.body.find("影片5"), std::string::npos) << "a category that has no type row";
  // Hidden movies count in both counter lines.
  EXPECT_NE(r.body.find(R"(共有电影：</span>(<font color="#FF0000">5</font>部))"), std::string::npos);
  // The five are the listed movies 1 and 2, the hidden 3 and 4, and movie 5 without a category
  // row.
  EXPECT_NE(r.body.find(R"(本站共有：<font color="#ff0000">5</font>)"), std::string::npos);
  EXPECT_EQ(site.Log(), "");
}

TEST(AllMovieTest, EmptyCatalogue) {
  SiteFixture site;
  const auto r = site.Render("/allmovie.asp");
  EXPECT_NE(r.body.find("没有栏目："), std::string::npos);
  EXPECT_NE(r.body.find(R"(style="border-collapse: collapse">)"
                        "\r\n \r\n </table>"),
            std::string::npos)
      << "an empty category table";
  EXPECT_NE(r.body.find(R"((<font color="#FF0000">0</font>部))"), std::string::npos);
  EXPECT_EQ(site.Log(), "");
}

TEST(AllMovieTest, BrokenMovieTableLogsEachCounterCallAndTheRowsSayNoMovies) {
  SiteFixture site;
  site.AddCategory("动作片");
  // Queries on the movie table now fail, while the category table can still be read.
  site.Sql("alter table learning rename to learning_gone");
  const auto r = site.Render("/allmovie.asp");
  // A failed count leaves the number empty instead of showing 0.
  EXPECT_NE(r.body.find(R"(共有电影：</span>(<font color="#FF0000"></font>部) <span lang="zh-cn">今天更新</span>：(<font color="#FF0000"></font>部))"),
            std::string::npos);
  EXPECT_NE(r.body.find("该栏目还没有影片"), std::string::npos);
  // The page must still run to its last line after the failures.
  const std::string end = "</body>\r\n</html>\r\n";
  EXPECT_EQ(r.body.substr(r.body.size() - end.size()), end);
  const std::string log = site.Log();
  // Two counters, each called in two places, log one line per call.
  EXPECT_EQ(CountOf(log, "\r\n"), 4u) << log;
  EXPECT_EQ(CountOf(log, "\\allmovie.asp, todays: "), 2u) << log;
  EXPECT_EQ(CountOf(log, "\\allmovie.asp, gettipnum1: "), 2u) << log;
  // Header first (todays, then gettipnum1), then the counter line (the other way round).
  EXPECT_LT(log.find("todays"), log.find("gettipnum1"));
  // rfind looks at the last call of each counter, so with the check above the order is todays,
  // gettipnum1, gettipnum1, todays.
  EXPECT_LT(log.rfind("gettipnum1"), log.rfind("todays"));
}

}  // namespace
}  // namespace zelvo
