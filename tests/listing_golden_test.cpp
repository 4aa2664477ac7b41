// The whole output of the four catalogue pages for one realistic catalogue,
// compared with the expected pages under tests/golden/. Each expected page
// was checked line by line against the page's emission order (see
// golden_file.h for rewriting them after a deliberate change).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/golden_file.h"
#include "tests/support/site_fixture.h"

namespace zelvo {
namespace {

using testing::GoldenText;
using testing::Movie;
using testing::SiteFixture;

// Three categories (one without movies), 31 action movies, 5 comedies, a
// hidden movie, and a movie of a category the type table does not have.
void FillCatalogue(SiteFixture& site) {
  site.AddCategory("动作片");
  site.AddCategory("喜剧片");
  site.AddCategory("纪录片");
  const char* titles[] = {"天涯", "午夜追击", "长安十二时辰之夜幕降临的古城", "O'Brien的夜晚"};
  const char* actors[] = {"成龙", "成龙<p>李连杰<p>甄子丹", "张三李四王五赵六", ""};
  for (int id = 1; id <= 31; ++id) {
    Movie m;
    m.articleid = id;
    m.title = std::string(titles[id % 4]) + std::to_string(id);
    m.category = "动作片";
    m.name = actors[id % 4];
    m.hits = (id * 37) % 101;
    m.best = id % 3 == 0 ? 1 : 0;
    m.canlook = id % 5 == 0 ? 1 : 0;
    m.domurl = id % 6 == 0 ? "" : "admin/upimg/a" + std::to_string(id) + ".jpg";
    m.softlevel = id % 5 + 1;
    m.howlong = 80 + id;
    m.where = id % 2 ? "香港" : "大陆";
    m.dateandtime = "2024-0" + std::to_string(id % 9 + 1) + "-1" + std::to_string(id % 10) +
                    " 0" + std::to_string(id % 10) + ":05:00";
    site.AddMovie(m);
  }
  for (int id = 40; id <= 44; ++id) {
    Movie m;
    m.articleid = id;
    m.title = "喜剧" + std::to_string(id);
    m.category = "喜剧片";
    m.hits = 200 + id;
    m.best = id % 2;
    m.dateandtime = "2023-12-0" + std::to_string(id - 39);
    site.AddMovie(m);
  }
  Movie hidden;
  hidden.articleid = 50;
  hidden.title = "隐藏影片";
  hidden.canlook = 3;
  hidden.best = 1;
  hidden.hits = 9999;
  site.AddMovie(hidden);
  Movie stray;
  stray.articleid = 51;
  stray.title = "无栏目影片";
  stray.category = "旧栏目";
  stray.hits = 150;
  stray.best = 1;
  site.AddMovie(stray);
}

TEST(ListingGoldenTest, WholePagesInEmissionOrder) {
  SiteFixture site;
  FillCatalogue(site);
  struct Case {
    const char* target;
    const char* golden;
  };
  for (const Case& c : {Case{"/allmovie.asp", "allmovie.html"},
                        Case{"/class.asp?typeid=动作片&page=2", "class.html"},
                        Case{"/tjmovie.asp", "tjmovie.html"},
                        Case{"/newmovie.asp?page=2", "newmovie.html"}}) {
    const std::string body = site.Render(c.target).body;
    EXPECT_EQ(body, GoldenText(c.golden, body)) << c.target;
  }
  EXPECT_EQ(site.Log(), "");
}

}  // namespace
}  // namespace zelvo
