// The pager bar under the paged listings: summary line, first/previous and
// next/last links or their greyed texts, and the jump menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/listing_probe.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::AddMovies;
using testing::Between;
using testing::CountOf;
using testing::SiteFixture;

// The bar's content, from the summary cell to the end of the menu.
std::string PagerBar(const std::string& body) {
  // rfind takes the last cell with this opening tag. If the page has none, rfind gives npos and
  // substr throws std::out_of_range, so the test fails here instead of comparing an empty bar.
  const std::string bar = body.substr(body.rfind(R"(<td width="88%" height="18">)"));
  return Between(bar, R"(<td width="88%" height="18">)", "</select>");
}

// Summary(29, 2, 3) is the text for 29 movies, page 2 of 3. The gap before 当前页 is a plain space
// and the others are &nbsp;, which matters because the bar is compared byte for byte.
std::string Summary(int movies, int page, int pages) {
  return R"(共有影片：<font face="arial" color="red">)" + std::to_string(movies) +
         R"(</font>部 当前页：<font face="arial" color="red">)" + std::to_string(page) +
         R"(</font>&nbsp;共<font face="arial" color="red">)" + std::to_string(pages) +
         "</font>页&nbsp;&nbsp;";
}

// The select tag needs the longer raw-string delimiter: its script contains a parenthesis followed
// by a quote, which would end a plain raw string. The line ends are ordinary literals because \r\n
// is no escape inside a raw one.
const std::string kMenuStart =
    R"(&nbsp;</td><form name="Listbox1"><td width="12%" height="18"><p align="right">)"
    "\r\n"
    R"x(<select name="Menu_Tarvin2" size="1" onchange="Listbox1_Tarvin1(document.Listbox1.Menu_Tarvin2.options[document.Listbox1.Menu_Tarvin2.selectedIndex].value)">)x"
    "\r\n";
// The trailing &nbsp; belongs to this constant, while kGreyedLast has none: the space after the
// last link is the one that opens kMenuStart.
const std::string kGreyedFirst = "<font color='999966'>首页 上一页</font>&nbsp;";
const std::string kGreyedLast = "<font color='999966'>下一页 尾页</font>";
// 动作片 in GBK, percent-encoded.
const std::string kAction = "%B6%AF%D7%F7%C6%AC";

// The menu's addresses join the page number with &amp;page= where the bar's links have a bare
// &page=, so a link's text cannot stand in for an option's.
std::string Option(const std::string& prefix, int n) {
  return "<option value=\"" + prefix + "&amp;page=" + std::to_string(n) + "\">第" +
         std::to_string(n) + "页</option>\r\n";
}

TEST(PagerTest, MiddlePageHasEveryLinkAndAnEntryPerPage) {
  SiteFixture site;
  // A page holds 14 movies here, so 29 fill two pages and leave one over: three pages, with
  // neighbours on both sides of page 2.
  AddMovies(site, 1, 29, "动作片");
  const auto r = site.Render("/class.asp?typeid=动作片&page=2");
  const std::string link = "<a href=class.asp?typeid=" + kAction + "&page=";
  const std::string prefix = "class.asp?typeid=" + kAction;
  // On page 2 of 3, first and previous both lead to page 1, and next and last both to page 3. The
  // first-page address ends in "1&" and the previous-page one in "1", so the two are not
  // interchangeable.
  EXPECT_EQ(PagerBar(r.body), Summary(29, 2, 3) + link + "1&>首页</a>&nbsp;" + link +
                                  "1>上一页</a>&nbsp;" + link + "3>下一页</a> " + link +
                                  "3>尾页</a>" + kMenuStart + Option(prefix, 1) +
                                  Option(prefix, 2) + Option(prefix, 3));
  // Counted over the whole body, menu included: an option marked as the current page would raise
  // this to two.
  EXPECT_EQ(CountOf(r.body, " selected>"), 1u) << "only the search form's option is selected";
}

TEST(PagerTest, GreyedTextsAtTheEnds) {
  SiteFixture site;
  AddMovies(site, 1, 29, "动作片");
  // These 14 movies fill one page exactly, the boundary where a rounding slip would add an empty
  // second page. Both categories together make 43, which is three full pages and one movie on a
  // fourth.
  AddMovies(site, 30, 43, "喜剧片");
  const std::string all = "%C8%AB%B2%BF";  // 全部
  struct Case {
    std::string target;
    std::string after_summary;  // up to the menu
  };
  const std::string action_link = "<a href=class.asp?typeid=" + kAction + "&page=";
  const Case cases[] = {
      {"/class.asp?typeid=动作片",
       Summary(29, 1, 3) + kGreyedFirst + action_link + "2>下一页</a> " + action_link +
           "3>尾页</a>"},
      {"/class.asp?typeid=动作片&page=3", Summary(29, 3, 3) + action_link + "1&>首页</a>&nbsp;" +
                                            action_link + "2>上一页</a>&nbsp;" + kGreyedLast},
      {"/class.asp?typeid=喜剧片", Summary(14, 1, 1) + kGreyedFirst + kGreyedLast},
  };
  for (const Case& c : cases) {
    const std::string bar = PagerBar(site.Render(c.target).body);
    // Without kMenuStart in the bar, find gives npos and substr keeps the whole bar, so a changed
    // menu start also fails this comparison.
    EXPECT_EQ(bar.substr(0, bar.find(kMenuStart)), c.after_summary) << c.target;
  }
  // A listing of one page keeps its menu, with a single entry.
  const std::string one_page = PagerBar(site.Render("/class.asp?typeid=喜剧片").body);
  EXPECT_EQ(CountOf(one_page, "<option"), 1u);
  EXPECT_NE(one_page.find(Option("class.asp?typeid=%CF%B2%BE%E7%C6%AC", 1)), std::string::npos);
  // Without a category the links carry the all-marker.
  const std::string bar = PagerBar(site.Render("/class.asp").body);
  EXPECT_NE(bar.find("<a href=class.asp?typeid=" + all + "&page=2>下一页</a>"), std::string::npos);
  EXPECT_NE(bar.find(Option("class.asp?typeid=" + all, 4)), std::string::npos);
}

TEST(PagerTest, EachPageLinksToItself) {
  SiteFixture site;
  AddMovies(site, 1, 15, "动作片", /*best=*/1);
  struct Case {
    const char* target;
    std::string prefix;
  };
  // Case is spelled out for the entries because a range-for over a bare braced list must deduce
  // the element type. Without a category the two pages carry different markers in typeid.
  for (const Case& c :
       {Case{"/tjmovie.asp", "tjmovie.asp?typeid=%CB%F9%D3%D0%CD%C6%BC%F6%B5%E7%D3%B0"},
        Case{"/newmovie.asp", "newmovie.asp?typeid=%CB%F9%D3%D0%D7%EE%D0%C2%B5%E7%D3%B0"},
        Case{"/tjmovie.asp?typeid=动作片", "tjmovie.asp?typeid=" + kAction},
        Case{"/newmovie.asp?typeid=动作片", "newmovie.asp?typeid=" + kAction}}) {
    const std::string bar = PagerBar(site.Render(c.target).body);
    // Page 1 of 2: next and last both point to page 2, and the search string spans both links to
    // check that they adjoin.
    EXPECT_NE(bar.find("<a href=" + c.prefix + "&page=2>下一页</a> <a href=" + c.prefix +
                       "&page=2>尾页</a>"),
              std::string::npos)
        << c.target << "\n" << bar;
    EXPECT_NE(bar.find(kMenuStart + Option(c.prefix, 1) + Option(c.prefix, 2)), std::string::npos)
        << c.target;
  }
}

// The menu has an option for every page the listing has now, as the
// catalogue grows between two requests for the same page.
TEST(PagerTest, MenuFollowsTheListingAsItGrows) {
  SiteFixture site;
  AddMovies(site, 1, 29, "动作片");
  const std::string prefix = "class.asp?typeid=" + kAction;
  // Rendered by the same site object before the movies below are added, so a page count remembered
  // from this request would show up as a menu that is too short.
  const std::string before = PagerBar(site.Render("/class.asp?typeid=动作片").body);
  EXPECT_EQ(CountOf(before, "<option"), 3u);
  // Numbering goes on from 30, after the movies already there. The 51 new ones make 80, or six
  // pages of 14.
  AddMovies(site, 30, 80, "动作片");
  const std::string after = PagerBar(site.Render("/class.asp?typeid=动作片").body);
  // The count comes from the summary itself, so summary and menu are checked against each other;
  // the comparison with 3 then rules out both being stale.
  const std::string pages = Between(after, R"(</font>&nbsp;共<font face="arial" color="red">)", "<");
  EXPECT_EQ(CountOf(after, "<option"), std::stoul(pages));
  EXPECT_GT(std::stoul(pages), 3u);
  // PagerBar cuts just before the closing select tag, so the end of its text is the end of the
  // last option.
  EXPECT_TRUE(after.ends_with(Option(prefix, std::stoi(pages)))) << after;
}

TEST(PagerTest, PageBodyClosesTheBarAndTheFrame) {
  SiteFixture site;
  AddMovies(site, 1, 3, "动作片");
  const auto r = site.Render("/class.asp");
  // The tail runs to the end of the body, so anything written after the last table fails the
  // comparison too.
  const std::string tail = r.body.substr(r.body.rfind("</select>"));
  EXPECT_EQ(tail,
            "</select>\r\n"
            "            </td>\r\n            </form>\r\n          </span>\r\n          </tr>\r\n"
            "        </table>\r\n        </td>\r\n        <td width=\"4\">　</td>\r\n"
            "      </tr>\r\n    </table>\r\n    </td>\r\n  </tr>\r\n"
            "        </table>\r\n        </td>\r\n      </tr>\r\n    </table>\r\n    </td>\r\n"
            "  </tr>\r\n</table>\r\n");
}

}  // namespace
}  // namespace zelvo
