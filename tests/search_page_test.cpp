// search.asp end to end: the referrer record, the two searches, the two
// messages and the shortened descriptions.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/golden_file.h"
#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

// The messages are compared byte for byte with the end of the page. The second brings a table of
// its own, the first does not.
constexpr char kEmptyKeyword[] =
    R"html(<font color="#FF5050">查找字符不能为空串，请重输入查找的信息<a href="javascript:history.go(-1)">返回重查</a></font>)html";
constexpr char kNothingFound[] =
    R"html(<table align="center"><tr><td><font color="#FF5050">没有你要查找的信息<a href="javascript:history.go(-1)">返回重查</a></font></td></tr></table>)html";

// The movies of the result blocks, in order.
std::vector<int> ResultIds(const std::string& body) {
  std::vector<int> ids;
  // The mark ends right before the number, where stoi reads up to the closing quote. It starts
  // with the label in front of the title link, so the poster's link to the same address is not
  // counted as a second result.
  const std::string mark = R"(影片名称：<a target="_self" href="movie.asp?id=)";
  for (size_t pos = 0; (pos = body.find(mark, pos)) != std::string::npos; pos += mark.size()) {
    ids.push_back(std::stoi(body.substr(pos + mark.size())));
  }
  return ids;
}

// The descriptions of the result blocks, in order.
std::vector<std::string> Descriptions(const std::string& body) {
  std::vector<std::string> texts;
  const std::string mark = R"(<td valign="top"><font color="#666666">)";
  for (size_t pos = 0; (pos = body.find(mark, pos)) != std::string::npos; pos += mark.size()) {
    const size_t start = pos + mark.size();
    // The text runs up to the closing tags. If they were missing, find would give npos and the
    // rest of the page would be taken.
    texts.push_back(body.substr(start, body.find("</font></td>", start) - start));
  }
  return texts;
}

// The string constructor with a count repeats a single byte, but a Chinese character takes three
// in UTF-8, so whole strings are joined instead.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Forms and cookies are given as "name=value", headers as "Name: value".
RenderOptions Visit(std::vector<std::string> forms, std::vector<std::string> cookies,
                    std::vector<std::string> headers = {}) {
  RenderOptions options;
  options.forms = std::move(forms);
  options.cookies = std::move(cookies);
  options.headers = std::move(headers);
  return options;
}

class SearchPageTest : public ::testing::Test {
 protected:
  // A returning visitor's search, so that nothing is recorded.
  Rendered Search(std::vector<std::string> forms) {
    // The cookie useridt=oker is what marks a visitor as returning; without it the page writes to
    // comeform and sets the cookie.
    return site_.Render("search.asp", Visit(std::move(forms), {"useridt=oker"}));
  }
  // GoogleTest makes a new fixture object for every test, so each one starts with a site of its
  // own.
  SiteFixture site_;
};

TEST_F(SearchPageTest, FindsByTitleOrByActors) {
  site_.AddMovie({.articleid = 1, .title = "O'Brien's Day", .name = "甲"});
  site_.AddMovie({.articleid = 2, .title = "100% 纯爱", .name = "乙"});
  site_.AddMovie({.articleid = 3, .title = "隐藏的电影", .canlook = 3, .name = "成龙<p>李连杰"});
  site_.AddMovie({.articleid = 4, .title = "关键字搜索大全", .name = "丙"});
  site_.AddMovie({.articleid = 5, .title = "成龙传", .name = "丁"});
  // Only typeid 片名 searches titles; 演员, a missing typeid and an unknown one all search actors. So
  // 成龙 finds movie 5 by title and movie 3 by actor. Blanks around the keyword are dropped, and an
  // apostrophe in it is matched as plain text.
  const struct {
    std::vector<std::string> forms;
    std::vector<int> ids;
  } cases[] = {
      {{"keyword=O'Brien", "typeid=片名"}, {1}},
      {{"keyword=  O'Brien's  ", "typeid=片名"}, {1}},
      {{"keyword=%", "typeid=片名"}, {1, 2, 3, 4, 5}},
      {{"keyword=0%", "typeid=片名"}, {2}},  // the percent sign still acts as a wildcard
      {{"keyword=_", "typeid=片名"}, {1, 2, 3, 4, 5}},
      {{"keyword=隐藏", "typeid=片名"}, {3}},  // hidden movies are found too
      {{"keyword=关键字搜索", "typeid=片名"}, {4}},  // the form's placeholder, unedited
      {{"keyword=成龙", "typeid=片名"}, {5}},
      {{"keyword=成龙", "typeid=演员"}, {3}},
      {{"keyword=成龙"}, {3}},
      {{"keyword=成龙", "typeid=其他"}, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms[0] + (c.forms.size() > 1 ? " " + c.forms[1] : ""));
    const Rendered r = Search(c.forms);
    EXPECT_EQ(ResultIds(r.body), c.ids);
    EXPECT_TRUE(r.body.ends_with("</body>\r\n</html>\r\n"));
  }
  // The apostrophes and wildcards leave no entry in the log.
  EXPECT_EQ(site_.Log(), "");
}

// The search keeps the meaning LIKE has on SQL Server: character classes
// and their negation, and Latin letters compared without regard to case.
TEST_F(SearchPageTest, KeywordClassesAndLetterCaseAsOnSqlServer) {
  site_.AddMovie({.articleid = 1, .title = "Batman", .name = "Christian Bale"});
  site_.AddMovie({.articleid = 2, .title = "CAT 2", .name = "Émile"});
  site_.AddMovie({.articleid = 3, .title = "Dune", .name = "émile"});
  site_.AddMovie({.articleid = 4, .title = "[a-c] 之谜", .name = "甲"});
  // The keyword matches anywhere in the text. [a-c] finds Batman, CAT 2 and the title with the
  // bracket, but not Dune, which has none of the three letters. [^a-z] finds the blank and digit
  // in CAT 2 and the brackets in movie 4; capitals count as letters here, so Batman is left out.
  const struct {
    std::vector<std::string> forms;
    std::vector<int> ids;
  } cases[] = {
      {{"keyword=[a-c]", "typeid=片名"}, {1, 2, 4}},
      {{"keyword=BAT", "typeid=片名"}, {1}},
      {{"keyword=[^a-z]", "typeid=片名"}, {2, 4}},  // a character that is not a letter
      {{"keyword=[[]a-c]", "typeid=片名"}, {4}},    // the bracket itself
      {{"keyword=t_2", "typeid=片名"}, {2}},
      // GBK holds the small é but not the capital: the actor stored as
      // "Émile" is found by what a visitor can type.
      {{"keyword=émile", "typeid=演员"}, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms[0]);
    EXPECT_EQ(ResultIds(Search(c.forms).body), c.ids);
  }
}

TEST_F(SearchPageTest, MessagesEndThePage) {
  site_.AddMovie({.articleid = 1, .title = "英雄"});
  // A keyword that is absent, empty or all blanks gives the first message. In the last case the
  // word is a title but the search goes through actors, so nothing is found.
  const struct {
    std::vector<std::string> forms;
    std::string message;
  } cases[] = {
      {{}, kEmptyKeyword},
      {{"keyword=", "typeid=片名"}, kEmptyKeyword},
      {{"keyword=   ", "typeid=片名"}, kEmptyKeyword},
      {{"keyword=没有这部", "typeid=片名"}, kNothingFound},
      {{"keyword=英雄", "typeid=演员"}, kNothingFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms.empty() ? "no form" : c.forms[0]);
    const Rendered r = Search(c.forms);
    EXPECT_EQ(r.status, 200);
    // The message is the very end of the page: no closing body or html tag follows it.
    EXPECT_TRUE(r.body.ends_with("</table>\r\n" + c.message)) << r.body.substr(r.body.size() - 300);
  }
}

TEST_F(SearchPageTest, WindowTitleShowsTheKeywordAsReceivedAndEncoded) {
  const Rendered r = Search({"keyword= <b>\"x\"&' "});
  // Angle brackets, double quotes and the ampersand are encoded, while the apostrophe stays as it
  // is. No movie exists here, so the title is written even when the search finds nothing.
  EXPECT_NE(r.body.find("<title>带有 &lt;b&gt;&quot;x&quot;&amp;' 关键字的电影</title>"),
            std::string::npos);
}

TEST_F(SearchPageTest, ThirtyResultsAtMostInArticleOrder) {
  // The movies are added from 31 down to 1, so the expected order cannot come from the order of
  // insertion. One more than 30 matches, and the highest number is the one left out.
  for (int id = 31; id >= 1; --id) site_.AddMovie({.articleid = id, .title = "同名"});
  const Rendered r = Search({"keyword=同名", "typeid=片名"});
  std::vector<int> first30;
  for (int id = 1; id <= 30; ++id) first30.push_back(id);
  EXPECT_EQ(ResultIds(r.body), first30);
  EXPECT_EQ(CountOf(r.body, "indeximg/bg_c.gif"), 30u);
}

TEST_F(SearchPageTest, DescriptionsAreShortenedAndLoseTheirLowerCaseParagraphMarks) {
  // 2265 characters is the longest description shown whole; one more is cut to 2265 and gets the
  // ellipsis. The count is in characters, not bytes.
  const std::string exact = Repeat("简", 2265);
  const std::string longer = Repeat("长", 2266);
  site_.AddMovie({.articleid = 1, .content = exact});
  site_.AddMovie({.articleid = 2, .content = longer});
  site_.AddMovie({.articleid = 3, .content = "一<p>二<P>三<p>"});
  site_.AddMovie({.articleid = 4, .content = std::nullopt});  // after one with a description
  // The cut comes before the removal. 2263 letters plus "<p" fill the 2265 places, so the mark has
  // lost its bracket, is no longer recognised and stays in the text.
  site_.AddMovie({.articleid = 5, .content = Repeat("x", 2263) + "<p>yz"});  // cut, then removed
  site_.AddMovie({.articleid = 6, .content = ""});
  // The movies are added without a title, so the search relies on the fixture's default title
  // containing "Movie".
  const Rendered r = Search({"keyword=Movie", "typeid=片名"});
  // The movie without a description shows empty text, not that of the movie before it. The capital
  // <P> stays.
  const std::vector<std::string> expected = {
      exact, Repeat("长", 2265) + "……", "一二<P>三", "", Repeat("x", 2263) + "<p……", ""};
  EXPECT_EQ(Descriptions(r.body), expected);
}

TEST_F(SearchPageTest, PosterAndLinksOfAResult) {
  site_.AddMovie({.articleid = 8, .title = "甲", .dateandtime = "2024-05-01 10:20:30",
                  .domurl = ""});
  const std::string body = Search({"keyword=甲", "typeid=片名"}).body;
  EXPECT_NE(body.find(R"(<a target="_self" href="movie.asp?id=8"><font color="#FF0000"><b>甲</b></font></a>&nbsp;&nbsp;&nbsp;&nbsp;添加日期： 2024-5-1 10:20:30)"),
            std::string::npos);
  EXPECT_NE(body.find(R"(<a target="_self" href="movie.asp?id=8"><img src="http://site/IMAGES/nopic.gif" alt="影片名称：甲" width="197" height="258" border="0"></a>)"),
            std::string::npos);
}

TEST_F(SearchPageTest, RecordsTheReferrerOfAFirstVisitOnly) {
  site_.AddMovie({.articleid = 1, .title = "英雄"});
  const Rendered first =
      site_.Render("search.asp", Visit({"keyword=英雄", "typeid=片名"}, {"id8=visitor-42"},
                                       {"Referer: http://elsewhere.example/links?a=1"}));
  EXPECT_EQ(first.status, 200);
  // rfind with position 0 tests how the value begins, since attributes may follow the cookie
  // itself.
  EXPECT_EQ(first.Header("set-cookie").rfind("useridt=oker", 0), 0u) << first.Header("set-cookie");
  EXPECT_EQ(ResultIds(first.body), std::vector<int>{1});
  EXPECT_EQ(site_.Scalar("select count(*) from comeform"), 1);
  // The Referer header is stored in comeform and the id8 cookie in userid.
  EXPECT_EQ(site_.Scalar("select count(*) from comeform where comeform="
                         "'http://elsewhere.example/links?a=1' and userid='visitor-42'"),
            1);

  const Rendered again =
      site_.Render("search.asp", Visit({"keyword=英雄"}, {"useridt=oker", "id8=visitor-42"},
                                       {"Referer: http://elsewhere.example/"}));
  EXPECT_EQ(again.Header("set-cookie"), "");
  // The count stays at 1 although this visit brings a different referrer: the useridt cookie alone
  // decides.
  EXPECT_EQ(site_.Scalar("select count(*) from comeform"), 1);

  // A first visit without referrer, id8 or keyword is recorded too, with
  // empty texts.
  const Rendered bare = site_.Render("search.asp");
  EXPECT_TRUE(bare.body.ends_with(kEmptyKeyword));
  EXPECT_EQ(bare.Header("set-cookie").rfind("useridt=oker", 0), 0u);
  EXPECT_EQ(site_.Scalar("select count(*) from comeform where comeform='' and userid=''"), 1);
  EXPECT_EQ(site_.Log(), "");
}

// Failing statements are skipped: a referrer that cannot be recorded does
// not stop the search, and a search statement that fails runs the branch of
// the empty result.
TEST_F(SearchPageTest, FailingStatementsAreSkipped) {
  site_.AddMovie({.articleid = 1, .title = "英雄", .name = "李连杰"});
  site_.Sql("drop table comeform");
  const Rendered first = site_.Render("search.asp", Visit({"keyword=英雄", "typeid=片名"}, {}));
  // The cookie is set even though the insert failed, so this visitor counts as returning from now
  // on.
  EXPECT_EQ(first.Header("set-cookie").rfind("useridt=oker", 0), 0u);
  EXPECT_EQ(ResultIds(first.body), std::vector<int>{1});
  EXPECT_TRUE(first.body.ends_with("</body>\r\n</html>\r\n"));

  // Without the column name the search by actors fails while the search by title still works,
  // which the next two checks show on the same site.
  site_.Sql("alter table learning rename column name to actors");
  EXPECT_TRUE(Search({"keyword=李连杰", "typeid=演员"}).body.ends_with("</table>\r\n" +
                                                                    std::string(kNothingFound)));
  EXPECT_EQ(ResultIds(Search({"keyword=英雄", "typeid=片名"}).body), std::vector<int>{1});
  // Skipped failures are not written to the log either.
  EXPECT_EQ(site_.Log(), "");
}

TEST_F(SearchPageTest, NoCatalogueGivesTheMarkAlone) {
  site_.BreakCatalogue();
  // Not even the page's head is written before the mark.
  EXPECT_EQ(site_.Render("search.asp?keyword=x").body, "！");
}

TEST_F(SearchPageTest, WholePageInEmissionOrder) {
  site_.AddCategory("动作片");
  site_.AddCategory("喜剧片");
  // Movies 3 and 9 contain the keyword and movie 5 does not. Between them they cover a poster of
  // their own and none, and paragraph marks in both actors and description.
  site_.AddMovie({.articleid = 3, .title = "龙门客栈", .dateandtime = "2024-03-08 09:05:00",
                  .domurl = "admin/upimg/longmen.jpg", .name = "林青霞<p>梁家辉",
                  .content = "<p>大漠深处的<b>客栈</b>。"});
  site_.AddMovie({.articleid = 9, .title = "新龙门客栈", .dateandtime = "2024-04-01 00:00:00",
                  .domurl = "", .content = "续集"});
  site_.AddMovie({.articleid = 5, .title = "英雄"});
  const Rendered r = Search({"keyword=龙门", "typeid=片名"});
  // Comparing the whole body also catches blocks that are right in themselves but written in the
  // wrong order.
  EXPECT_EQ(r.body, GoldenText("search.html", r.body));
}

}  // namespace
}  // namespace zelvo::testing
