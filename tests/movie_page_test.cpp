// movie.asp end to end: the id check, the view count, the movie's data, its
// episode links and the hot list of its category.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/golden_file.h"
#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

// The text between the first `from` at or after `start` and the next `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to,
                    size_t start = 0) {
  // A start of npos finds nothing, so a caller may pass on the result of a failed search and get
  // the "not found" text.
  const size_t a = text.find(from, start);
  if (a == std::string::npos) return "<" + from + " not found>";
  // The search for the end begins after the opening text, so an empty value comes back as an empty
  // string. The "not found" texts differ from it, which lets a test expect an empty cell.
  const size_t b = text.find(to, a + from.size());
  if (b == std::string::npos) return "<" + to + " not found>";
  return text.substr(a + from.size(), b - a - from.size());
}

// The value cell of a row of the movie's data table, after its U+3000.
std::string DataValue(const std::string& body, const std::string& label) {
  // If the label is missing, row is npos and Between reports the cell as not found, instead of
  // returning the first value cell of another row. The leading ">" and the closing tag make the
  // label match a whole cell.
  const size_t row = body.find(">" + label + "</td>");
  return Between(body, "bgcolor=\"#FFFFFF\">　", "</td>", row);
}

// The episode cell.
std::string EpisodeCell(const std::string& body) {
  return Between(body, "<td width=\"624\">", "</td>");
}

// The hot list of the sidebar.
std::string HotList(const std::string& body) {
  // Takes the first table with exactly these attributes, up to the first closing tag after it.
  return Between(body, "<table cellSpacing=\"0\" cellPadding=\"0\" width=\"100%\" border=\"0\">",
                 "</table>");
}

class MoviePageTest : public ::testing::Test {
 protected:
  // Runs before each test on a fresh site, so a test adds a category only when it needs another
  // one.
  void SetUp() override { site_.AddCategory("动作片"); }
  SiteFixture site_;
};

TEST_F(MoviePageTest, AcceptsOnlyAnIntegerId) {
  // Movie 1 is there to catch a reader that stops at the first bad character: "1.5", "1e1" and "1
  // or 1=1" would then show it and raise its count, which must end at 0.
  site_.AddMovie({.articleid = 12, .title = "十二"});
  site_.AddMovie({.articleid = 1, .title = "一"});
  const struct {
    std::string target;
    bool shows_movie_12;
  } cases[] = {
      {"movie.asp?id=12", true},
      {"movie.asp?id=%2012%20", true},
      {"movie.asp?id=+12", true},
      {"movie.asp?id=%2B0012", true},
      {"movie.asp?id=12a", false},
      {"movie.asp?id=1.5", false},
      {"movie.asp?id=12.0", false},
      {"movie.asp?id=1e1", false},
      {"movie.asp?id=1%20or%201=1", false},
      {"movie.asp?id=", false},
      {"movie.asp", false},
      {"movie.asp?id=4294967308", false},  // 12 beyond the 32-bit range
      {"movie.asp?id=-2147483649", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Rendered r = site_.Render(c.target);
    if (c.shows_movie_12) {
      EXPECT_EQ(r.status, 200);
      EXPECT_NE(r.body.find("<title>十二</title>"), std::string::npos);
    } else {
      EXPECT_EQ(r.status, 302);
      EXPECT_EQ(r.Header("location"), "error.htm");
    }
  }
  // Four of the targets are valid. A refused "12a" or "12.0" that still counted would push this
  // above 4.
  EXPECT_EQ(site_.Scalar("select hits from learning where articleid=12"), 4)
      << "every valid request counts once, an invalid one not at all";
  EXPECT_EQ(site_.Scalar("select hits from learning where articleid=1"), 0);
}

TEST_F(MoviePageTest, HitsShownIncludeThisVisit) {
  site_.AddMovie({.articleid = 7, .hits = 41});
  // The stored 41 is raised before it is shown, so the first visit reads 42 and the second 43. The
  // row ends at 43 too, which shows that the page doesn't add one for display only.
  EXPECT_EQ(DataValue(site_.Render("movie.asp?id=7").body, "观看次数："), "42");
  EXPECT_EQ(DataValue(site_.Render("movie.asp?id=7").body, "观看次数："), "43");
  EXPECT_EQ(site_.Scalar("select hits from learning where articleid=7"), 43);
}

TEST_F(MoviePageTest, LevelLabelByCanlook) {
  const struct {
    std::optional<int> canlook;
    std::string label;
  } cases[] = {{0, "免费电影"}, {1, "普通电影"}, {3, "黄金电影"}, {2, ""}, {std::nullopt, ""}};
  // A Null level (a catalogue filled by other means holds them) labels
  // nothing, as any level other than 0, 1 and 3.
  int id = 100;
  // The ids run from 101, one new movie for each level, so no case reads a row left by another.
  for (const auto& c : cases) {
    site_.AddMovie({.articleid = ++id, .canlook = c.canlook});
    SCOPED_TRACE(id);
    EXPECT_EQ(DataValue(site_.Render("movie.asp?id=" + std::to_string(id)).body, "影片级别："),
              c.label);
  }
}

// The type is compared as a whole and by letter case: "RM" and "rmvb" get no icon although "rm"
// does. A Null type also leaves the cell empty.
TEST_F(MoviePageTest, PlayerSoftwareIconByExactMovietype) {
  const struct {
    std::optional<std::string> movietype;
    std::string icon;
  } cases[] = {
      {"rm", R"(<img src="IMG/real.gif" border="0" width="16" height="16">)"},
      {"md", R"(<img src="IMG/media.gif" border="0" width="16" height="16">)"},
      {"mov", R"(<img src="IMG/lookmov.gif" border="0" width="18" height="17">)"},
      {"RM", ""},
      {"rmvb", ""},
      {std::nullopt, ""},
  };
  int id = 200;
  for (const auto& c : cases) {
    site_.AddMovie({.articleid = ++id, .movietype = c.movietype});
    SCOPED_TRACE(id);
    EXPECT_EQ(DataValue(site_.Render("movie.asp?id=" + std::to_string(id)).body, "播放软件："),
              c.icon);
  }
}

TEST_F(MoviePageTest, PosterFallsBackToThePlaceholderOnlyForEmptyText) {
  site_.AddMovie({.articleid = 1, .title = "甲", .domurl = ""});
  site_.AddMovie({.articleid = 2, .title = "乙", .domurl = "admin/upimg/b.jpg"});
  site_.AddMovie({.articleid = 3, .title = "丙", .domurl = std::nullopt});
  EXPECT_NE(site_.Render("movie.asp?id=1")
                .body.find(R"(<img src="http://site/IMAGES/nopic.gif" alt="影片名称：甲" width="197" height="258" border="0">)"),
            std::string::npos);
  EXPECT_NE(site_.Render("movie.asp?id=2").body.find(R"(<img src="http://site/admin/upimg/b.jpg" alt="影片名称：乙")"),
            std::string::npos);
  EXPECT_NE(site_.Render("movie.asp?id=3").body.find(R"(<img src="http://site/" alt="影片名称：丙")"),
            std::string::npos);
}

TEST_F(MoviePageTest, EpisodeLinksByTheirNumber) {
  // Builds the expected link for one episode. It carries the movie's id and the episode's own
  // number, not its position in the list.
  const auto episode = [](int movie, int episode, const std::string& text) {
    return "<a href=\"look.asp?id1=" + std::to_string(movie) + "&id2=" + std::to_string(episode) +
           "\" target=\"lookmovie\">" + text + "</a>";
  };
  // The link texts depend on how many episodes there are: one takes the movie's title, two and
  // three have their own words, and from four on they are numbered from 1.
  const struct {
    int episodes;
    std::vector<std::string> texts;
  } cases[] = {
      {1, {"片名"}},
      {2, {"上集", "下集"}},
      {3, {"上集", "中集", "下集"}},
      {4, {"[1集]", "[2集]", "[3集]", "[4集]"}},
  };
  // Episode numbers run on across the cases. The first case uses 501 for movie 1 and 502 for movie
  // 11, the second 503 and 504 for movie 2 and 505 for movie 12.
  int next_episode = 500;
  for (const auto& c : cases) {
    // The number of episodes serves as the movie's id too, so the four movies are 1 to 4 and the
    // decoys' movies 11 to 14.
    const int movie = c.episodes;
    site_.AddMovie({.articleid = movie, .title = "片名"});
    std::vector<int> ids;
    for (int e = 0; e < c.episodes; ++e) {
      ids.push_back(++next_episode);
      site_.AddEpisode(next_episode, std::to_string(movie), "http://media/" + std::to_string(e));
    }
    // An episode of movie 10 + n must not be taken for one of movie n.
    site_.AddEpisode(++next_episode, std::to_string(10 + movie), "http://media/other");
    SCOPED_TRACE(c.episodes);
    const std::string cell = EpisodeCell(site_.Render("movie.asp?id=" + std::to_string(movie)).body);
    std::string expected;
    // The links come in ascending order of their numbers, each followed by its own line break, the
    // last one included.
    for (size_t e = 0; e < ids.size(); ++e) expected += episode(movie, ids[e], c.texts[e]) + "\r\n";
    EXPECT_EQ(cell, expected);
  }
}

TEST_F(MoviePageTest, OnlineViewingOffered) {
  // Movies 1 and 3 have an episode, so their text can come only from the flag. Movie 2 has the
  // flag but no episode and gets a different text. A Null flag counts as not offered.
  site_.AddMovie({.articleid = 1, .onlinelook = 0});
  site_.AddEpisode(1, "1", "http://media/a.rm?x");
  site_.AddMovie({.articleid = 2, .onlinelook = 1});
  site_.AddMovie({.articleid = 3, .onlinelook = std::nullopt});
  site_.AddEpisode(3, "3", "http://media/c.rm?x");
  EXPECT_EQ(EpisodeCell(site_.Render("movie.asp?id=1").body), "不提供在线观看");
  EXPECT_EQ(EpisodeCell(site_.Render("movie.asp?id=2").body), "没有提供在线观看");
  EXPECT_EQ(EpisodeCell(site_.Render("movie.asp?id=3").body), "不提供在线观看");
}

TEST_F(MoviePageTest, AnIdThatNamesNoMovieStillWritesTheWholePage) {
  // A visible movie without a category: the hot list of an unread movie
  // filters on the empty category name.
  site_.AddMovie({.articleid = 1, .title = "无类", .category = ""});
  site_.AddMovie({.articleid = 2, .title = "有类"});
  const Rendered r = site_.Render("movie.asp?id=999");
  EXPECT_EQ(r.status, 404) << "the answer says that there is no such movie";
  EXPECT_NE(r.body.find("<title></title>"), std::string::npos);
  EXPECT_NE(r.body.find(R"(<meta content="" name="keywords">)"), std::string::npos);
  EXPECT_NE(r.body.find(R"(<img src="http://site/IMAGES/nopic.gif" alt="影片名称：" width="197")"),
            std::string::npos);
  // With no row read, the page shows starting values: the label of level 1, the icon of "rm" and a
  // placeholder region. The view count has none and stays blank.
  EXPECT_EQ(DataValue(r.body, "影片级别："), "普通电影");
  EXPECT_EQ(DataValue(r.body, "播放软件："),
            R"(<img src="IMG/real.gif" border="0" width="16" height="16">)");
  EXPECT_EQ(DataValue(r.body, "观看次数："), "");
  EXPECT_EQ(DataValue(r.body, "出产地区："), "地区");
  EXPECT_EQ(EpisodeCell(r.body), "没有提供在线观看");
  EXPECT_EQ(Between(r.body, "影片简介：</font></b><br> ", "</td>"), "");
  const std::string hot = HotList(r.body);
  EXPECT_NE(hot.find("无类"), std::string::npos);
  EXPECT_EQ(hot.find("有类"), std::string::npos);
  // The page closes its last table and the html element without a closing body tag, and the next
  // check holds it to that.
  EXPECT_TRUE(r.body.ends_with("</table>\r\n</html>\r\n"));
  EXPECT_EQ(r.body.find("</body>"), std::string::npos);
  EXPECT_EQ(site_.Log(), "");
}

TEST_F(MoviePageTest, HotListShowsThirtyVisibleMoviesOfTheOwnCategory) {
  // The apostrophe would end a quoted SQL text early, so the hot list can find these movies only
  // if the name reaches the query intact.
  const std::string category = "成龙's 片";
  site_.AddCategory(category);
  for (int id = 1; id <= 31; ++id) {
    // Hits fall as the id rises: T1 has 999, T30 has 970 and T31 has 969. The list of thirty
    // therefore ends with T30 and drops T31.
    site_.AddMovie({.articleid = id, .title = "T" + std::to_string(id), .category = category,
                    .hits = 1000 - id});
  }
  // With 99999 hits, this movie and the next would head the list if the filter on level or on
  // category were lost.
  site_.AddMovie({.articleid = 40, .title = "Hidden", .category = category, .canlook = 3,
                  .hits = 99999});
  site_.AddMovie({.articleid = 41, .title = "Elsewhere", .hits = 99999});
  const Rendered r = site_.Render("movie.asp?id=40");
  EXPECT_EQ(DataValue(r.body, "影片级别："), "黄金电影") << "a hidden movie is shown in full";
  const std::string hot = HotList(r.body);
  EXPECT_EQ(CountOf(hot, "class=\"line-bg\""), 30u);
  EXPECT_EQ(hot.find("Hidden"), std::string::npos);
  EXPECT_EQ(hot.find("Elsewhere"), std::string::npos);
  // Rank 10 is drawn as an image and rank 11 as text, so these two checks hold both sides of that
  // change.
  EXPECT_NE(hot.find(R"(<img src="indeximg/top10.gif" width="14" height="14">)"), std::string::npos);
  EXPECT_NE(hot.find(R"(<span style="BACKGROUND-COLOR: #ffffff">11</span>)"), std::string::npos);
  EXPECT_NE(hot.find(R"(<a href="movie.asp?id=30" target="_blank">T30</a>)"), std::string::npos);
  EXPECT_EQ(hot.find("T31<"), std::string::npos);
}

// A statement that fails is skipped: the failing test for an empty episode
// list runs its branch, the failing loop condition ends the hot list, and
// the rest of the page is still written, with no log line.
TEST(MoviePageFailureTest, FailingStatementsAreSkipped) {
  // Without the episode table only the episode cell changes: the count still goes from 7 to 8 and
  // both movies are listed. Without the hits column the count is blank and the list empty, but the
  // episode link remains.
  const struct {
    std::string sql;
    std::string episodes;
    std::string hits;
    size_t hot_rows;
  } cases[] = {
      {"drop table movieurl", "没有提供在线观看", "8", 2},
      // The hit update and the hot list both need the column.
      {"alter table learning rename column hits to views", "<a href=\"look.asp?id1=1&id2=9\" "
       "target=\"lookmovie\">片名</a>\r\n", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // Each case needs its own site, because its statement damages the tables for good. That is why
    // this test doesn't use the shared fixture class.
    SiteFixture site;
    site.AddCategory("动作片");
    site.AddMovie({.articleid = 1, .title = "片名", .hits = 7});
    site.AddMovie({.articleid = 2, .title = "同类", .hits = 3});
    site.AddEpisode(9, "1", "http://media/a.rm?x");
    site.Sql(c.sql);
    const Rendered r = site.Render("movie.asp?id=1");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(EpisodeCell(r.body), c.episodes);
    EXPECT_EQ(DataValue(r.body, "观看次数："), c.hits);
    EXPECT_EQ(CountOf(HotList(r.body), "class=\"line-bg\""), c.hot_rows);
    EXPECT_EQ(DataValue(r.body, "主要演员："), "演员甲");
    EXPECT_TRUE(r.body.ends_with("</table>\r\n</html>\r\n"));
    EXPECT_EQ(site.Log(), "");
  }
}

TEST_F(MoviePageTest, NoCatalogueGivesTheMarkAfterTheDocumentStart) {
  site_.BreakCatalogue();
  // The html tag and its line break are already written when the catalogue fails to open, so the
  // mark follows them.
  EXPECT_EQ(site_.Render("movie.asp?id=1").body, "<html>\r\n！");
}

TEST_F(MoviePageTest, ConcurrentViewsLoseNoCount) {
  site_.AddMovie({.articleid = 5, .hits = 10});
  constexpr int kRequests = 40;
  constexpr int kWorkers = 8;
  // A shared ticket counter. Each worker takes the next number and stops at the first one that is
  // 40 or more, so exactly 40 requests are made however the threads are scheduled.
  std::atomic<int> next{0};
  std::atomic<int> ok{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      while (next.fetch_add(1) < kRequests) {
        // Successes are only counted here and are checked on the main thread after the join.
        if (site_.Render("movie.asp?id=5").status == 200) ok.fetch_add(1);
      }
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(ok.load(), kRequests);
  // Ends at 10 + 40 = 50. If the count were read and written back in separate steps, two views
  // could both read 10 and both store 11, losing one.
  EXPECT_EQ(site_.Scalar("select hits from learning where articleid=5"), 10 + kRequests);
}

TEST_F(MoviePageTest, WholePageInEmissionOrder) {
  site_.AddCategory("喜剧片");
  // Gives nearly every field a value of its own, so one that lands in the wrong cell shows in the
  // comparison. The markup in the name and the content goes through the page as well.
  site_.AddMovie({.articleid = 3, .title = "龙门客栈", .category = "动作片", .canlook = 1,
                  .hits = 120, .dateandtime = "2024-03-08 09:05:00",
                  .domurl = "admin/upimg/longmen.jpg", .name = "林青霞<p>梁家辉",
                  .content = "<p>大漠深处的<b>客栈</b>。</p>", .where = "香港", .howlong = 103,
                  .softlevel = 4, .movietype = "rm", .onlinelook = 1});
  site_.AddMovie({.articleid = 4, .title = "英雄", .hits = 300});
  // This movie and the next test the hot list: one is hidden despite having the most hits, the
  // other belongs to another category.
  site_.AddMovie({.articleid = 5, .title = "隐藏", .canlook = 3, .hits = 900});
  site_.AddMovie({.articleid = 6, .title = "喜剧", .category = "喜剧片", .hits = 50});
  site_.AddEpisode(31, "3", "http://media/longmen_1.rmvb?a=1");
  site_.AddEpisode(32, "3", "http://media/longmen_2.rmvb?a=2");
  const Rendered r = site_.Render("movie.asp?id=3");
  EXPECT_EQ(r.body, GoldenText("movie.html", r.body));
}

}  // namespace
}  // namespace zelvo::testing
