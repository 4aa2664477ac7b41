// The component from a caller written in C (tests/c_caller/render_class2.c):
// zelvo_qx.Class2 created through the exports and called through dispatch
// writes the very page zelvo-render answers for allmovie.asp.
#include <gtest/gtest.h>

#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

TEST(ComponentCCallerTest, CreatesClass2ThroughTheExportsAndRendersItsPage) {
  SiteFixture site;
  site.AddCategory("动作片");
  site.AddMovie({.articleid = 1, .title = "第一部"});
  site.AddMovie({.articleid = 2, .title = "第二部"});

  int rc = -1;
  const std::string body = RunCommand(std::string(ZELVO_BIN_DIR) + "/render_class2 " +
                                          ShellQuote(ZELVO_LIBRARY) + " " +
                                          ShellQuote(site.config().string()),
                                      &rc);
  ASSERT_EQ(rc, 0);
  const Rendered rendered = site.Render("/allmovie.asp");
  ASSERT_EQ(rendered.status, 200);
  EXPECT_NE(rendered.body.find("第二部"), std::string::npos);
  EXPECT_EQ(body, rendered.raw_body);
}

}  // namespace
}  // namespace zelvo::testing
