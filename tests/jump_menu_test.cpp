// The jump menu's options, as remembered for the whole process.
#include "listing/jump_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "values/gbk.h"

namespace zelvo {
namespace {

std::string Expected(const std::string& address_start, int pages) {
  std::string options;
  for (int n = 1; n <= pages; ++n) {
    options += "<option value=\"" + address_start + std::to_string(n) + "\">第" +
               std::to_string(n) + "页</option>\r\n";
  }
  return EncodeGbk(options);
}

// Each address and page count has its own options, however many menus were
// asked for in between (more than are remembered, and larger ones).
TEST(JumpMenuTest, OptionsAreThoseOfTheAddressAndPageCount) {
  struct Case {
    std::string address_start;
    int pages;
  };
  const Case cases[] = {{"class.asp?typeid=%B6%AF&amp;page=", 3},
                        {"class.asp?typeid=%B6%AF&amp;page=", 4},
                        {"newmovie.asp?typeid=%CB%F9&amp;page=", 1},
                        {"newmovie.asp?typeid=%CB%F9&amp;page=", 0},
                        {"newmovie.asp?typeid=%CB%F9&amp;page=", -1}};
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(JumpMenuOptions(c.address_start, c.pages)->view(),
                Expected(c.address_start, std::max(c.pages, 0)))
          << c.address_start << " " << c.pages << ", round " << round;
    }
    for (int i = 0; i < 200; ++i) {
      const std::string other = "class.asp?typeid=" + std::to_string(i) + "&amp;page=";
      ASSERT_EQ(JumpMenuOptions(other, 1 + i % 7 * 500)->view(), Expected(other, 1 + i % 7 * 500));
    }
  }
}

}  // namespace
}  // namespace zelvo
