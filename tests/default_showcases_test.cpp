// The home page's recommended strip and newest list, on small catalogues.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/default_page_sections.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::CountOf;
using testing::Movie;
using testing::NewestList;
using testing::RecommendedStrip;
using testing::SiteFixture;
using testing::StripSkeleton;

// The id also gives the age: a higher id is newer, and the blocks list it earlier. Fields not set
// here keep the fixture's defaults, which leave the movie visible.
Movie Recommended(int id) {
  Movie m;
  m.articleid = id;
  m.title = "推荐" + std::to_string(id);
  m.best = 1;
  return m;
}

// One catalogue size and the exact text StripSkeleton must leave, with the blanks and row closings
// between the items.
struct StripCase {
  int recommended;
  std::string skeleton;  // items newest first, as "[id]"
};

// GoogleTest calls this to describe the parameter, so a failure names the count and not the
// many-line skeleton.
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.recommended << " recommended"; }

// The plain tests further down use the same suite name. These run apart from them, as
// "Counts/RecommendedStripTest".
class RecommendedStripTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(RecommendedStripTest, ClosesTheRowAfterEveryFourthItem) {
  SiteFixture site;
  site.AddCategory("动作片");
  // Added oldest first, so the falling ids expected below come from the page's own ordering and
  // not from the order of insertion.
  for (int id = 1; id <= GetParam().recommended; ++id) site.AddMovie(Recommended(id));
  Movie plain;  // not recommended: never in the strip
  // The highest id of all: if the page ignored `best`, "[100]" would stand first in every case.
  plain.articleid = 100;
  site.AddMovie(plain);
  EXPECT_EQ(StripSkeleton(RecommendedStrip(site.Render("/default.asp").body)),
            GetParam().skeleton);
}

// A row is closed right after its fourth item, and no new `<tr>` follows: with 5 movies, [1] comes
// straight after `</tr>`. A row that is not full stays unclosed, as with 0 and 5. The strip stops
// at eight items, so with 9 the oldest, [1], is missing and the text ends like that of 8.
INSTANTIATE_TEST_SUITE_P(
    Counts, RecommendedStripTest,
    ::testing::Values(
        StripCase{0, "  <tr>\r\n    \r\n"},
        StripCase{4, "  <tr>\r\n    [4]    [3]    [2]    [1]    \r\n  </tr>\r\n  \r\n"},
        StripCase{5, "  <tr>\r\n    [5]    [4]    [3]    [2]    \r\n  </tr>\r\n  [1]    \r\n"},
        StripCase{8,
                  "  <tr>\r\n    [8]    [7]    [6]    [5]    \r\n  </tr>\r\n  "
                  "[4]    [3]    [2]    [1]    \r\n  </tr>\r\n  \r\n"},
        StripCase{9,
                  "  <tr>\r\n    [9]    [8]    [7]    [6]    \r\n  </tr>\r\n  "
                  "[5]    [4]    [3]    [2]    \r\n  </tr>\r\n  \r\n"}),
    [](const auto& info) { return std::to_string(info.param.recommended) + "Recommended"; });

TEST(RecommendedStripTest, ItemShowsPosterAndElevenCharacterCaption) {
  SiteFixture site;
  Movie m = Recommended(7);
  m.title = "一二三四五六七八九十甲乙";  // 12 characters
  m.domurl = "admin/upimg/p7.jpg";
  site.AddMovie(m);
  const std::string strip = RecommendedStrip(site.Render("/default.asp").body);
  // The alt text keeps all twelve characters; only the caption is cut. The stored poster address
  // is relative and gets the site's root in front.
  EXPECT_NE(strip.find("<td align=\"center\"><a href=\"movie.asp?id=7\" target=\"_blank\">\r\n"
                       "<img src=\"http://site/admin/upimg/p7.jpg\" alt=\"一二三四五六七八九十甲乙\" "
                       "width=\"115\" height=\"141\" border=\"0\"></a></td>"),
            std::string::npos)
      << strip;
  // The closing tag right after the eleventh character proves the cut: the twelfth is gone.
  EXPECT_NE(strip.find("<td align=\"center\"><a href=\"movie.asp?id=7\" target=\"_blank\">"
                       "一二三四五六七八九十甲</a></td>"),
            std::string::npos)
      << strip;
  // Unlike the newest list, the strip cuts without an ellipsis.
  EXPECT_EQ(strip.find("…"), std::string::npos);
}

TEST(RecommendedStripTest, EmptyPosterAddressShowsTheNoPictureImage) {
  SiteFixture site;
  Movie m = Recommended(3);
  m.title = "无图电影";
  m.domurl = "";
  site.AddMovie(m);
  EXPECT_NE(RecommendedStrip(site.Render("/default.asp").body)
                .find("<img src=\"http://site/IMAGES/nopic.gif\" alt=\"无图电影\""),
            std::string::npos);
}

TEST(RecommendedStripTest, LeavesOutHiddenMovies) {
  SiteFixture site;
  site.AddMovie(Recommended(1));
  Movie hidden = Recommended(2);
  // Recommended and newer than movie 1, so only `canlook` keeps it from standing first.
  hidden.canlook = 3;
  site.AddMovie(hidden);
  EXPECT_EQ(StripSkeleton(RecommendedStrip(site.Render("/default.asp").body)),
            "  <tr>\r\n    [1]    \r\n");
}

// The text a newest-list item shows as its bold title and its description.
struct CutCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  std::string name;
  std::string title, shown_title;
  std::string content, shown_content;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class NewestListCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(NewestListCutTest, CutsTitleAtSevenAndDescriptionAtTwentyEight) {
  SiteFixture site;
  Movie m;
  m.articleid = 1;
  m.title = GetParam().title;
  m.content = GetParam().content;
  site.AddMovie(m);
  const std::string list = NewestList(site.Render("/default.asp").body);
  // The tags on both sides make the match exact: one character too many or too few, or a stray
  // ellipsis, and the text is not found.
  EXPECT_NE(list.find("<b>" + GetParam().shown_title + "</b>"), std::string::npos) << list;
  EXPECT_NE(list.find("style=\"font-size: 12px\">" + GetParam().shown_content + "</font>"),
            std::string::npos)
      << list;
  // The poster's alt text is the whole title.
  EXPECT_NE(list.find("alt=\"" + GetParam().title + "\""), std::string::npos);
}

// Ten, ten and eight characters; one more makes the 29 that must be cut.
const std::string k28 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八";

// A text of exactly the limit stays whole. One character more, and the first 7 or 28 are kept with
// the ellipsis added on top, so a cut title shows eight characters. Letters count like Chinese
// characters: "ABCDEFGHIJ" keeps seven of its ten. An empty description gets no ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Lengths, NewestListCutTest,
    ::testing::Values(CutCase{"AtTheLimits", "一二三四五六七", "一二三四五六七", k28, k28},
                      CutCase{"OneOver", "一二三四五六七八", "一二三四五六七…", k28 + "九", k28 + "…"},
                      CutCase{"TwelveCharacterTitle", "一二三四五六七八九十甲乙", "一二三四五六七…",
                              "短", "短"},
                      CutCase{"AsciiTitleEmptyDescription", "ABCDEFGHIJ", "ABCDEFG…", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(NewestListTest, ListsTheSixNewestVisibleMoviesNewestFirst) {
  SiteFixture site;
  for (int id = 1; id <= 9; ++id) {
    Movie m;
    m.articleid = id;
    m.title = "片" + std::to_string(id);
    // With 9 hidden, the six places go to 8 down to 3. If hidden movies took up a place and were
    // dropped afterwards, only five would show.
    m.canlook = id == 9 ? 3 : 0;  // the newest is hidden
    site.AddMovie(m);
  }
  const std::string list = NewestList(site.Render("/default.asp").body);
  // This spacer cell occurs once in each item, so its count is the number of items.
  EXPECT_EQ(CountOf(list, "<td width=\"4\" rowspan=\"3\"></td>"), 6u);
  size_t at = 0;
  for (int id : {8, 7, 6, 5, 4, 3}) {
    // Each search starts at the title found before, so a title standing out of order is not found.
    const size_t next = list.find("<b>片" + std::to_string(id) + "</b>", at);
    ASSERT_NE(next, std::string::npos) << id;
    at = next;
  }
  EXPECT_EQ(list.find("片9"), std::string::npos);
  EXPECT_EQ(list.find("片2"), std::string::npos);
}

TEST(NewestListTest, ItemLayout) {
  SiteFixture site;
  Movie m;
  m.articleid = 42;
  m.title = "新片";
  m.domurl = "";
  m.content = "好看";
  site.AddMovie(m);
  // The whole text is compared, so stray output around the item fails too. An item is three table
  // rows: the spacer cell spans all of them, the poster the first two, beside title and
  // description, and the third holds the dividing line.
  EXPECT_EQ(NewestList(site.Render("/default.asp").body),
            "\r\n      <tr>\r\n"
            "        <td width=\"4\" rowspan=\"3\"></td>\r\n"
            "        <td align=\"middle\" width=\"80\" height=\"80\" rowspan=\"2\" "
            "background=\"indeximg/tm_top_bg.gif\"><a href=\"movie.asp?id=42\" target=\"_blank\">"
            "<img src=\"http://site/IMAGES/nopic.gif\" alt=\"新片\" width=\"72\" height=\"72\" "
            "border=\"0\"></a></td>\r\n"
            "        <td width=\"127\" height=\"20\">·<a href=\"movie.asp?id=42\" "
            "target=\"_blank\"><b>新片</b></a></td>\r\n"
            "      </tr>\r\n"
            "      <tr>\r\n"
            "        <td valign=\"top\" width=\"121\" height=\"60\"><font color=\"#555555\" "
            "style=\"font-size: 12px\">好看</font></td>\r\n"
            "      </tr>\r\n"
            "      <tr>\r\n"
            "        <td align=\"middle\" width=\"201\" colspan=\"2\" height=\"3\"><img "
            "src=\"indeximg/tm_line2.gif\" width=\"207\" height=\"1\" border=\"0\"></td>\r\n"
            "      </tr>");
}

TEST(NewestListTest, NullFieldsWriteNothing) {
  SiteFixture site;
  Movie m;
  m.articleid = 5;
  // No value at all, as opposed to empty text. Both fields must come out as nothing, with the tags
  // around them intact.
  m.title = std::nullopt;
  m.content = std::nullopt;
  site.AddMovie(m);
  const std::string list = NewestList(site.Render("/default.asp").body);
  EXPECT_NE(list.find("alt=\"\""), std::string::npos);
  EXPECT_NE(list.find("<b></b>"), std::string::npos);
  EXPECT_NE(list.find("style=\"font-size: 12px\"></font>"), std::string::npos);
}

TEST(ShowcasesTest, EmptyCatalogueShowsAnEmptyStripAndTheNewestListsText) {
  SiteFixture site;
  const std::string body = site.Render("/default.asp").body;
  // The strip has no text for an empty catalogue: its opening row start stands alone. The newest
  // list puts a paragraph in place of its rows.
  EXPECT_EQ(RecommendedStrip(body), "  <tr>\r\n    \r\n");
  EXPECT_EQ(NewestList(body), "<p align='center'> 该类型目前还没有任何推荐电影</p>");
}

TEST(ShowcasesTest, OnlyHiddenMoviesCountAsAnEmptyCatalogue) {
  SiteFixture site;
  Movie hidden = Recommended(1);
  // Recommended and the only movie, so it would appear in both blocks if either ignored `canlook`.
  hidden.canlook = 3;
  site.AddMovie(hidden);
  const std::string body = site.Render("/default.asp").body;
  EXPECT_EQ(RecommendedStrip(body), "  <tr>\r\n    \r\n");
  EXPECT_EQ(NewestList(body), "<p align='center'> 该类型目前还没有任何推荐电影</p>");
}

}  // namespace
}  // namespace zelvo
