// The paged listings class.asp, tjmovie.asp and newmovie.asp end to end:
// paging rules, the 14-movie layout, the category and its all-markers, the
// hot list, the empty listing, failures, and request values written back.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "tests/support/listing_probe.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::AddMovies;
using testing::Between;
using testing::CountOf;
using testing::HotListIds;
using testing::ListedIds;
using testing::Movie;
using testing::SiteFixture;
using testing::SummaryPage;

// Besides being counted, this text is compared with the very end of the body, since an empty
// listing ends the page right after it.
constexpr const char* kNoMovies = "<p align='center'> 该栏目没有任何电影</p>";

// Movie numbers from high down to low.
std::vector<int> Descending(int high, int low) {
  // Both ends are included; a high below low gives an empty list.
  std::vector<int> ids;
  for (int id = high; id >= low; --id) ids.push_back(id);
  return ids;
}

TEST(PagedListingTest, PageNumberChoosesThePageShown) {
  struct Case {
    int movies;
    std::string page;  // the query's page part
    int shown_page;
    int first_id, last_id;  // the movies listed, newest first
  };
  // A page holds 14 movies. Of 30, page 2 starts after 14 and lists 16 down to 3, and page 4 falls
  // back to the last page, 3. With 28 movies, page 3 would start after (3-1)*14 = 28, exactly the
  // count, and page 1 is expected; page 4 lies further past the end and gives the last page, 2.
  const Case cases[] = {
      {30, "", 1, 30, 17},          {30, "&page=1", 1, 30, 17},   {30, "&page=2", 2, 16, 3},
      {30, "&page=3", 3, 2, 1},     {30, "&page=4", 3, 2, 1},     {30, "&page=99", 3, 2, 1},
      {28, "&page=3", 1, 28, 15},   {28, "&page=4", 2, 14, 1},    {28, "&page=2", 2, 14, 1},
      {60, "&page=2.5", 2, 46, 33}, {60, "&page=3.5", 4, 18, 5},  {30, "&page=0", 1, 30, 17},
      {30, "&page=-3", 1, 30, 17},  {30, "&page=abc", 1, 30, 17}, {30, "&page=", 1, 30, 17},
      {30, "&page=%202%20", 2, 16, 3},
      // Past the end: the last page; outside 16 bits: not a number, page 1.
      {60, "&page=30000", 5, 4, 1}, {60, "&page=40000", 1, 60, 47},
  };
  // One catalogue is built for each size and shared by the cases of that size. The ids run from 1
  // to the size, so an id also tells the movie's place in the order.
  for (int movies : {28, 30, 60}) {
    SiteFixture site;
    AddMovies(site, 1, movies, "动作片");
    for (const Case& c : cases) {
      if (c.movies != movies) continue;
      for (const char* page : {"class.asp", "newmovie.asp"}) {
        const auto r = site.Render(std::string("/") + page + "?typeid=动作片" + c.page);
        const std::string label = std::string(page) + " " + std::to_string(movies) + c.page;
        // The page number in the summary and the movies listed are checked apart, as either could
        // be right while the other is wrong.
        EXPECT_EQ(SummaryPage(r.body), c.shown_page) << label;
        EXPECT_EQ(ListedIds(r.body), Descending(c.first_id, c.last_id)) << label;
      }
    }
  }
}

TEST(PagedListingTest, FourteenMoviesTwoToARow) {
  const std::string kRowBreak = "      </tr>\r\n      <tr>\r\n";
  struct Case {
    int movies;
    size_t blocks, row_breaks;
  };
  // A row break follows each second block, so breaks are blocks / 2 rounded down: 13 blocks give 6
  // and a single one gives 0. Twenty movies are cut to the 14 of one page.
  for (const Case& c : {Case{14, 14, 7}, Case{13, 13, 6}, Case{20, 14, 7}, Case{1, 1, 0}}) {
    SiteFixture site;
    AddMovies(site, 1, c.movies, "动作片");
    const auto r = site.Render("/class.asp");
    // Only the listing's own table is cut out, so that rows and cells elsewhere on the page are
    // not counted.
    const std::string listing = Between(r.body, R"(bordercolor="#6D6D6D">)", "#00BF00");
    EXPECT_EQ(CountOf(listing, R"(<td width="50%" valign="top">)"), c.blocks) << c.movies;
    EXPECT_EQ(CountOf(listing, kRowBreak), c.row_breaks) << c.movies;
    // After an even number of blocks an empty row is opened and closed at once.
    const bool ends_with_empty_row = listing.find(kRowBreak + "      </tr>\r\n    </table>") !=
                                     std::string::npos;
    EXPECT_EQ(ends_with_empty_row, c.blocks % 2 == 0) << c.movies;
  }
}

TEST(PagedListingTest, CategoryFromTheRequest) {
  SiteFixture site;
  // Movies 4, 5 and 6 are the recommended ones, and 6 shares its category with 1 to 3. That lets
  // the cases tell filtering by category from filtering by recommendation.
  AddMovies(site, 1, 3, "动作片");
  AddMovies(site, 4, 5, "喜剧片", /*best=*/1);
  AddMovies(site, 6, 6, "动作片", /*best=*/1);

  struct Case {
    std::string target;
    std::string label;  // title, metas and block labels
    std::vector<int> listed;
  };
  // Spaces are removed even from within the category. The recommended page lists 6, 5 and 4
  // whatever category is asked for, but still shows the category as its label. The newest page
  // takes its own label, when sent as a category, to mean all movies.
  const Case cases[] = {
      {"/class.asp", "全部", {6, 5, 4, 3, 2, 1}},
      {"/class.asp?typeid=动作片", "动作片", {6, 3, 2, 1}},
      {"/class.asp?typeid=%20动%20作%20片%20", "动作片", {6, 3, 2, 1}},
      {"/tjmovie.asp", "所有推荐电影", {6, 5, 4}},
      {"/tjmovie.asp?typeid=喜剧片", "喜剧片", {6, 5, 4}},
      {"/newmovie.asp", "所有最新电影", {6, 5, 4, 3, 2, 1}},
      {"/newmovie.asp?typeid=所有最新电影", "所有最新电影", {6, 5, 4, 3, 2, 1}},
      {"/newmovie.asp?typeid=喜剧片", "喜剧片", {5, 4}},
  };
  for (const Case& c : cases) {
    const auto r = site.Render(c.target);
    EXPECT_EQ(ListedIds(r.body), c.listed) << c.target;
    EXPECT_NE(r.body.find("<title>" + c.label + "</title>"), std::string::npos) << c.target;
    EXPECT_NE(r.body.find(R"(<meta name="keywords" content=")" + c.label + "\">"),
              std::string::npos)
        << c.target;
    EXPECT_NE(r.body.find(R"(<meta name="description" content=")" + c.label + "\">"),
              std::string::npos)
        << c.target;
    // The block label repeats the page's category and not the movie's own: movie 6 is shown as 喜剧片
    // when the recommended page is asked for that category. So there must be one label for each
    // listed movie.
    EXPECT_EQ(CountOf(r.body, "影片类型：</font>" + c.label + "</td>"), c.listed.size())
        << c.target;
  }
}

// A catalogue filled by other means may hold a Null level. The listings'
// "canlook<>3" is then unknown, so the movie is left out of them as the
// database reads it, while it is counted and the search finds it.
TEST(PagedListingTest, NullLevelIsLeftOutOfTheListingsButFound) {
  SiteFixture site;
  AddMovies(site, 1, 2, "动作片", /*best=*/1);
  Movie unknown;
  unknown.articleid = 9;
  unknown.title = "无级别";
  // The other fields would put this movie on top: it is recommended, has the highest id and by far
  // the most views. Only the Null level can keep it out of the lists.
  unknown.canlook = std::nullopt;
  unknown.best = 1;
  unknown.hits = 1000000;
  site.AddMovie(unknown);
  for (const char* target : {"/class.asp", "/tjmovie.asp", "/newmovie.asp?typeid=动作片"}) {
    const auto r = site.Render(target);
    EXPECT_EQ(ListedIds(r.body), (std::vector<int>{2, 1})) << target;
    EXPECT_EQ(HotListIds(r.body), (std::vector<int>{2, 1})) << target;
    // The header's total is 3, the two listed movies plus the one left out.
    EXPECT_NE(r.body.find(R"(本站共有：<font color="#ff0000">3</font>)"), std::string::npos)
        << target;
  }
  testing::RenderOptions search;
  search.forms = {"keyword=无级别", "typeid=片名"};
  EXPECT_NE(site.Render("/search.asp", search).body.find("movie.asp?id=9"), std::string::npos);
}

// A category value whose bytes are not GBK comes back through the pager's
// links as the same bytes, so the followed link asks for the same value.
// (The recommended listing pages through every recommended movie whatever
// the category value says.)
TEST(PagedListingTest, CategoryBytesThatAreNotGbkSurviveThePager) {
  SiteFixture site;
  // Fifteen movies make two pages, so the first page has a link to the next one and the second a
  // link back to the first.
  AddMovies(site, 1, 15, "动作片", /*best=*/1);
  // A single byte FF is no complete GBK character, so turning the value into text and back could
  // lose it.
  const std::string first = site.Render("/tjmovie.asp?typeid=%FF").body;
  const std::string followed = site.Render("/tjmovie.asp?typeid=%FF&page=2").body;
  EXPECT_NE(first.find("tjmovie.asp?typeid=%FF&page=2>下一页"), std::string::npos);
  EXPECT_NE(followed.find("tjmovie.asp?typeid=%FF&page=1&>首页"), std::string::npos);
  for (const std::string* body : {&first, &followed}) {
    // The jump menu writes its addresses with an encoded ampersand, unlike the two links above, so
    // it is checked separately.
    EXPECT_NE(body->find("tjmovie.asp?typeid=%FF&amp;page=2\""), std::string::npos)
        << "the jump menu";
    // This is the URL-encoded start of a numeric reference to U+FFFD, the replacement character,
    // which would show that the original byte had been lost.
    EXPECT_EQ(body->find("%26%2365533"), std::string::npos);
  }
}

TEST(PagedListingTest, HiddenMoviesAreNeverListed) {
  SiteFixture site;
  AddMovies(site, 1, 3, "动作片", /*best=*/1);
  Movie hidden;
  hidden.articleid = 9;
  // Level 3 is what the listings exclude. The high id, the recommendation and the view count would
  // otherwise place this movie first in each list.
  hidden.canlook = 3;
  hidden.best = 1;
  hidden.hits = 1000000;
  site.AddMovie(hidden);
  for (const char* target : {"/class.asp", "/class.asp?typeid=动作片", "/tjmovie.asp",
                             "/newmovie.asp", "/newmovie.asp?typeid=动作片"}) {
    const auto r = site.Render(target);
    EXPECT_EQ(ListedIds(r.body), (std::vector<int>{3, 2, 1})) << target;
    EXPECT_EQ(HotListIds(r.body), (std::vector<int>{3, 2, 1})) << target;
    // ...but counted in the header's total.
    EXPECT_NE(r.body.find(R"(本站共有：<font color="#ff0000">4</font>)"), std::string::npos)
        << target;
  }
}

TEST(PagedListingTest, HotListLimitsAndRankImages) {
  SiteFixture site;
  AddMovies(site, 1, 60, "动作片");
  struct Case {
    const char* target;
    size_t rows;
    const char* heading;
  };
  // The category page shows 45 rows and the other two 47, so the row count and the heading image
  // together tell which hot list was written.
  for (const Case& c : {Case{"/class.asp", 45, "indeximg/btop.gif\" width=\"217\" height=\"29\""},
                        Case{"/class.asp?typeid=动作片", 45, "indeximg/btop.gif"},
                        Case{"/tjmovie.asp", 47, "indeximg/ad_khal.gif\" width=\"230\" height=\"32\""},
                        Case{"/newmovie.asp", 47, "indeximg/ad_khal.gif"}}) {
    const auto r = site.Render(c.target);
    const auto ids = HotListIds(r.body);
    // front and back need a list that is not empty, so a wrong size stops the test first.
    ASSERT_EQ(ids.size(), c.rows) << c.target;
    EXPECT_EQ(ids.front(), 60) << c.target;  // most views first
    // Views rise with the id here, so the list runs down from 60 without gaps: 45 rows end at 61 -
    // 45 = 16, and 47 rows at 14.
    EXPECT_EQ(ids.back(), 61 - static_cast<int>(c.rows)) << c.target;
    for (int rank = 1; rank <= 10; ++rank) {
      // The file name is matched up to its extension, so rank 1 does not also count the image of
      // rank 10.
      EXPECT_EQ(CountOf(r.body, "<img src=\"indeximg/top" + std::to_string(rank) + ".gif\""), 1u)
          << c.target << " rank " << rank;
    }
    EXPECT_EQ(CountOf(r.body, "indeximg/top11.gif"), 0u) << c.target;
    // From rank 11 on the rank is written as text in place of an image.
    EXPECT_NE(r.body.find(R"(<span style="BACKGROUND-COLOR: #ffffff">11</span>)"),
              std::string::npos)
        << c.target;
    EXPECT_NE(r.body.find(c.heading), std::string::npos) << c.target;
  }
}

TEST(PagedListingTest, CategoryPageHotListFollowsTheCategory) {
  SiteFixture site;
  AddMovies(site, 1, 2, "动作片");
  AddMovies(site, 3, 4, "喜剧片");
  // With a category the hot list of this page holds that category's movies alone; without one it
  // ranks all four.
  EXPECT_EQ(HotListIds(site.Render("/class.asp?typeid=动作片").body), (std::vector<int>{2, 1}));
  EXPECT_EQ(HotListIds(site.Render("/class.asp").body), (std::vector<int>{4, 3, 2, 1}));
  // The newest page's hot list ranks every category whatever it lists.
  EXPECT_EQ(HotListIds(site.Render("/newmovie.asp?typeid=动作片").body),
            (std::vector<int>{4, 3, 2, 1}));
}

TEST(PagedListingTest, NoMovieEndsThePageAfterTheSidebar) {
  SiteFixture site;
  AddMovies(site, 1, 3, "动作片");  // none recommended
  struct Case {
    const char* target;
    size_t messages;      // the listing's, and the category page's hot list's
    size_t hot_list_rows;
  };
  // The category page writes the message twice because its hot list is filtered by the same
  // category and is empty too. The other pages still rank all three movies. A category of spaces
  // alone is not taken as absent: it matches no movie and does not list everything.
  for (const Case& c : {Case{"/class.asp?typeid=不存在", 2, 0}, Case{"/class.asp?typeid=%20%20", 2, 0},
                        Case{"/newmovie.asp?typeid=不存在", 1, 3}, Case{"/tjmovie.asp", 1, 3}}) {
    const auto r = site.Render(c.target);
    EXPECT_EQ(CountOf(r.body, kNoMovies), c.messages) << c.target;
    EXPECT_EQ(HotListIds(r.body).size(), c.hot_list_rows) << c.target;
    // The comparison is with the tail of the body, so nothing may follow the message, not even the
    // pager or the closing tags.
    const std::string end = std::string(R"(id="AutoNumber2">)") + "\r\n" + kNoMovies;
    ASSERT_GE(r.body.size(), end.size());
    EXPECT_EQ(r.body.substr(r.body.size() - end.size()), end) << c.target;
    EXPECT_NE(r.body.find("影片解码器"), std::string::npos) << "sidebar complete: " << c.target;
  }
  // Finding no movies is an ordinary result and must leave no log line.
  EXPECT_EQ(site.Log(), "");
}

TEST(PagedListingTest, BrokenCatalogueTableLogsEachCounterOnceAndWritesNothingThere) {
  struct Case {
    const char* page;
    std::vector<std::string> logged;  // procedures, in order
  };
  for (const Case& c : {Case{"class.asp", {"todays", "gettipnum1"}},
                        Case{"tjmovie.asp", {"todays", "gettipnum1"}},
                        Case{"newmovie.asp", {"todays", "gettipnum1"}}}) {
    SiteFixture site;
    // The category is added before the movie table is renamed away, so the navigation link can
    // still be written while each query on the movies fails.
    site.AddCategory("动作片");
    site.Sql("alter table learning rename to learning_gone");
    const auto r = site.Render(std::string("/") + c.page);
    // Both counters leave their numbers out but keep the text around them. The blank in today's
    // counter is part of the expected markup.
    EXPECT_NE(r.body.find(R"(今天更新</span>：<font color="#FF0000"> </font>部</span> 本站共有：<font color="#ff0000"></font> 部电影)"),
              std::string::npos)
        << c.page;
    EXPECT_NE(r.body.find(R"(class.asp?typeid=动作片)"), std::string::npos) << c.page;
    // The failed listing query ends the page the same way as an empty result does, with the
    // message last.
    EXPECT_EQ(r.body.substr(r.body.size() - std::string(kNoMovies).size()), kNoMovies) << c.page;
    const std::string log = site.Log();
    size_t at = 0;
    for (const std::string& procedure : c.logged) {
      const std::string label = "    \\" + std::string(c.page) + ", " + procedure + ": ";
      // The search resumes where the previous label was found, so the procedures must appear in
      // the given order and not merely be present.
      at = log.find(label, at);
      EXPECT_NE(at, std::string::npos) << c.page << " " << procedure << "\n" << log;
    }
    // The number of line ends equals the number of expected entries, so neither a repeated entry
    // nor one for the failed listing query may appear.
    EXPECT_EQ(CountOf(log, "\r\n"), c.logged.size()) << log;
  }
}

// The quote has to survive three trips: as a query parameter in the listing and the hot list, as
// plain text in the title, and as %27 in the pager's links.
TEST(PagedListingTest, CategoryNameWithAQuoteTravelsAsAParameter) {
  SiteFixture site;
  AddMovies(site, 1, 2, "O'Brien片");
  AddMovies(site, 3, 3, "动作片");
  for (const char* page : {"class.asp", "newmovie.asp"}) {
    const auto r = site.Render(std::string("/") + page + "?typeid=O%27Brien片");
    EXPECT_EQ(ListedIds(r.body), (std::vector<int>{2, 1})) << page;
    // No numeric reference may appear, so the quote and the Chinese character are both written as
    // themselves.
    EXPECT_EQ(r.body.find("&#"), std::string::npos);
    EXPECT_NE(r.body.find("<title>O'Brien片</title>"), std::string::npos) << page;
    // In the link the character 片 is written as its two GBK bytes, C6 AC, and the ampersand before
    // the page number is encoded for the attribute.
    EXPECT_NE(r.body.find(std::string(page) + "?typeid=O%27Brien%C6%AC&amp;page=1"),
              std::string::npos)
        << page;
  }
  EXPECT_EQ(HotListIds(site.Render("/class.asp?typeid=O%27Brien片").body),
            (std::vector<int>{2, 1}));
  EXPECT_EQ(site.Log(), "");
}

TEST(PagedListingTest, MarkupInTheCategoryIsShownAsText) {
  SiteFixture site;
  const std::string markup = R"(<b>"x"&y</b>)";
  // The angle brackets, the quotes and the ampersand each become an entity, so the browser shows
  // the category instead of reading it as tags.
  const std::string encoded = "&lt;b&gt;&quot;x&quot;&amp;y&lt;/b&gt;";
  AddMovies(site, 1, 1, markup);
  for (const char* page : {"class.asp", "tjmovie.asp", "newmovie.asp"}) {
    const auto r = site.Render(std::string("/") + page +
                               "?typeid=%3Cb%3E%22x%22%26y%3C/b%3E");
    EXPECT_NE(r.body.find("<title>" + encoded + "</title>"), std::string::npos) << page;
    EXPECT_NE(r.body.find(R"(<meta name="keywords" content=")" + encoded + "\">"),
              std::string::npos)
        << page;
    EXPECT_EQ(r.body.find("<title><b>"), std::string::npos) << page;
    // The request sends the slash as it is, but the link carries %2F: the value was decoded and
    // then encoded afresh, not copied from the query.
    const std::string link_category = "%3Cb%3E%22x%22%26y%3C%2Fb%3E";
    // The only movie is not recommended, so the recommended page has no block and no pager to
    // check; its title and metas were checked above.
    if (std::string(page) != "tjmovie.asp") {
      EXPECT_EQ(CountOf(r.body, "影片类型：</font>" + encoded + "</td>"), 1u) << page;
      EXPECT_NE(r.body.find(std::string(page) + "?typeid=" + link_category + "&amp;page=1"),
                std::string::npos)
          << page;
      EXPECT_EQ(CountOf(r.body, R"("x")"), 0u) << "no raw request markup: " << page;
    }
  }
}

TEST(PagedListingTest, MovieBlockVariants) {
  SiteFixture site;
  // One object is changed and added three times, so fields not set again carry over. Movies 2 and
  // 3 share the title, picture and level of movie 2 and differ in the actors.
  Movie m;
  m.articleid = 1;
  m.title = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";  // 20 characters
  // The cut comes before the tag is removed: the first 8 characters are 甲乙丙<p>丁戊, and without the
  // three of the tag 甲乙丙丁戊 remains, followed by the dots.
  m.name = "甲乙丙<p>丁戊己庚";                          // 10 characters, 8 after the cut
  m.domurl = "";
  m.canlook = 0;
  m.best = 1;
  m.hits = 77;
  m.howlong = 95;
  m.softlevel = 4;
  m.where = "台湾";
  m.dateandtime = "2024-03-05 08:09:10";
  site.AddMovie(m);
  m.articleid = 2;
  m.title = "短片";
  m.name = "张三李四王五赵六";  // exactly 8
  m.domurl = "admin/upimg/p2.gif";
  m.canlook = 1;
  site.AddMovie(m);
  m.articleid = 3;
  // One character over the limit: the first 8 are kept and the dots are added, whereas the name of
  // exactly 8 above stays whole and gets none.
  m.name = "张三李四王五赵六钱";  // 9
  site.AddMovie(m);

  const auto category = site.Render("/class.asp").body;
  const auto recommended = site.Render("/tjmovie.asp").body;
  for (const std::string* body : {&category, &recommended}) {
    EXPECT_NE(body->find(R"(<img src="http://site/IMAGES/nopic.gif")"), std::string::npos);
    EXPECT_NE(body->find(R"(<img src="http://site/admin/upimg/p2.gif")"), std::string::npos);
    EXPECT_NE(body->find("主要演员：甲乙丙丁戊……</td>"), std::string::npos);
    EXPECT_NE(body->find("主要演员：张三李四王五赵六</td>"), std::string::npos);
    EXPECT_NE(body->find("主要演员：张三李四王五赵六……</td>"), std::string::npos);
    EXPECT_NE(body->find(R"(观看次数：</font><font class="eng_S"><b>77</b></font>)"),
              std::string::npos);
  }
  // The category page cuts the visible title to 12 characters, ten numerals and two more, while
  // the alt text below keeps all 20.
  EXPECT_NE(category.find(R"(<font color="#FF0000">一二三四五六七八九十甲乙</font>)"),
            std::string::npos);
  EXPECT_NE(category.find(R"(alt="一二三四五六七八九十甲乙丙丁戊己庚辛壬癸" width="108")"),
            std::string::npos);
  EXPECT_NE(category.find(R"(推荐级别：<img src="img/4STAR.GIF" border="0">)"), std::string::npos);
  // The stored region 台湾 is written with 地区 added to it.
  EXPECT_NE(category.find("出产地区：台湾地区"), std::string::npos);
  // Month, day and hour lose their leading zero and the minutes keep theirs: 03-05 08:09:10
  // becomes 3-5 8:09:10.
  EXPECT_NE(category.find("更新时间：2024-3-5 8:09:10"), std::string::npos);
  EXPECT_EQ(category.find("影片级别："), std::string::npos);

  // The recommended page writes the whole 20-character title and puts the date behind it.
  EXPECT_NE(recommended.find(
                R"(<font color="#FF0000">一二三四五六七八九十甲乙丙丁戊己庚辛壬癸</font></b></a>&nbsp;&nbsp;&nbsp;&nbsp; 2024-3-5 8:09:10)"),
            std::string::npos);
  EXPECT_NE(recommended.find(R"(" border="0" height="132" width="108">)"), std::string::npos);
  EXPECT_EQ(recommended.find("alt="), std::string::npos);
  // Movie 1 has level 0 and the other two level 1, so the counts of 1 and 2 show which text
  // belongs to which level.
  EXPECT_EQ(CountOf(recommended, "影片级别：黄金电影"), 1u);
  EXPECT_EQ(CountOf(recommended, "影片级别：普通电影"), 2u);
  EXPECT_NE(recommended.find("影片长度：95"), std::string::npos);
  EXPECT_EQ(recommended.find("推荐级别："), std::string::npos);
}

TEST(PagedListingTest, NullActorsWriteNothingAndTheListingGoesOn) {
  SiteFixture site;
  AddMovies(site, 1, 3, "动作片", /*best=*/1);
  site.Sql("update learning set name=null where articleid=2");
  for (const char* target : {"/class.asp", "/tjmovie.asp"}) {
    const auto r = site.Render(target);
    EXPECT_EQ(ListedIds(r.body), (std::vector<int>{3, 2, 1})) << target;
    // The label is followed at once by the end of the cell for movie 2 alone, so exactly one such
    // place is expected.
    EXPECT_EQ(CountOf(r.body, "主要演员：</td>"), 1u) << target;
    // The summary is written after the movies, so finding it shows that the Null did not end the
    // page early.
    EXPECT_NE(r.body.find("共有影片："), std::string::npos) << target;
  }
  EXPECT_EQ(site.Log(), "");
}

TEST(PagedListingTest, FailingFieldEndsShowContentAndThePagerFollows) {
  struct Case {
    const char* page;
    const char* column;  // read by that page's movie block only
    const char* label;   // what the block writes last, before the failing read
  };
  // Each column is read by one of the two page types and is dropped from the table, so the page's
  // query still works and the failure comes in the middle of the first block.
  for (const Case& c : {Case{"class.asp", "softlevel", "推荐级别：<img src=\"img/"},
                        Case{"tjmovie.asp", "howlong", "影片长度："}}) {
    SiteFixture site;
    AddMovies(site, 1, 3, "动作片", /*best=*/1);
    site.Sql(std::string("alter table learning drop column ") + c.column);
    const auto r = site.Render(std::string("/") + c.page);
    // Movie 3 is the newest and comes first. Its link is written before the failing read, so its
    // id is found, and the blocks of 2 and 1 are never started.
    EXPECT_EQ(ListedIds(r.body), (std::vector<int>{3})) << c.page;
    const std::string label = std::string(c.label);
    const size_t stop = r.body.find(label);
    ASSERT_NE(stop, std::string::npos) << c.page;
    const std::string summary = "共有影片：";
    // The summary must follow the label directly: what was written before the failure stays, the
    // rest of the block is left out, and the page resumes after the listing procedure.
    EXPECT_EQ(r.body.substr(stop + label.size(), summary.size()), summary) << c.page;
    EXPECT_NE(r.body.find(R"(<td width="4">　</td>)"), std::string::npos) << c.page;
    const std::string log = site.Log();
    // The failure is logged once, under the listing procedure, and not again by the code that
    // called it.
    EXPECT_EQ(CountOf(log, "\r\n"), 1u) << log;
    EXPECT_NE(log.find("    \\" + std::string(c.page) + ", showContent: "), std::string::npos)
        << log;
  }
}

TEST(PagedListingTest, HeadScriptsDifferInTheirStrayCommentLines) {
  SiteFixture site;
  AddMovies(site, 1, 1, "动作片", /*best=*/1);
  // This is how the first script's last function ends on all three pages; the differences begin in
  // the line after it.
  const std::string first_end = "}\r\n}\r\n";
  const std::string second = R"(<script language="JavaScript" type="text/JavaScript">)"
                             "\r\n";
  // The category page closes its first script with a bare arrow, leaves a blank line where the
  // second would open a comment, and ends that one with two slashes alone. The other two pages
  // have the complete comment marks in all three places, so a shared head cannot serve them all
  // unchanged.
  const auto category = site.Render("/class.asp").body;
  EXPECT_NE(category.find(first_end + "-->\r\n</script>"), std::string::npos);
  EXPECT_NE(category.find(second + "\r\nfunction MM_goToURL()"), std::string::npos);
  // The match runs on into the body tag and the line holding a single space, so the white space
  // there is fixed as well.
  EXPECT_NE(category.find("}\r\n//\r\n</script>\r\n<body topmargin=\"0\" leftmargin=\"0\">\r\n \r\n"),
            std::string::npos);
  for (const char* page : {"/tjmovie.asp", "/newmovie.asp"}) {
    const auto body = site.Render(page).body;
    EXPECT_NE(body.find(first_end + "//-->\r\n</script>"), std::string::npos) << page;
    EXPECT_NE(body.find(second + "<!--\r\nfunction MM_goToURL()"), std::string::npos) << page;
    EXPECT_NE(body.find("}\r\n//-->\r\n</script>\r\n<body"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace zelvo
