// look.asp end to end: the title and episode lookups, and the page's own
// player script run in node against stub players.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/golden_file.h"
#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

class LookPageTest : public ::testing::Test {
 protected:
  // What the page's scripts do with the episode address, as the harness
  // records it.
  std::string PlayerEvents(const std::string& page) {
    const auto file = site_.dir() / "look.html";
    // The stream is a temporary, destroyed at the end of this statement, so the page is flushed
    // and closed before node opens the file.
    std::ofstream(file, std::ios::binary) << page;
    int rc = 0;
    // The harness's error output joins its normal output, so a script that throws is explained in
    // the failure message below. The shell quoting keeps spaces in either path from splitting the
    // arguments.
    const std::string out = RunCommand(
        "node " + ShellQuote(std::string(ZELVO_SOURCE_DIR) + "/tests/support/player_harness.js") +
            " " + ShellQuote(file.string()) + " 2>&1",
        &rc);
    EXPECT_EQ(rc, 0) << out;
    return out;
  }

  SiteFixture site_;
};

// Cuts the episode address out of the player's attribute. A missing attribute gives a marker text,
// so it can't pass for an empty address, which several cases expect. The value ends at the first
// "'>", so a test address must not contain that pair.
std::string ActName(const std::string& body) {
  const std::string mark = "scroll=yes ActName='";
  const size_t a = body.find(mark);
  if (a == std::string::npos) return "<no ActName>";
  return body.substr(a + mark.size(), body.find("'>", a) - a - mark.size());
}

std::string WindowTitle(const std::string& body) {
  const size_t a = body.find("<title>");
  if (a == std::string::npos) return "<no title>";
  // 7 is the length of "<title>".
  return body.substr(a + 7, body.find("</title>", a) - a - 7);
}

// The two lookups fail independently: a bad id1 leaves only the title blank, and a bad id2 only
// the address. Episode 1 belongs to movie 4, yet it is given out beside the title of movie 3.
// "%2B7" is an encoded plus sign, so id2 reads as "+7", while a bare plus in a query stands for a
// space.
TEST_F(LookPageTest, LooksUpTheTitleByMovieAndTheAddressByEpisode) {
  site_.AddMovie({.articleid = 3, .title = "ABC"});
  site_.AddMovie({.articleid = 4, .title = "Other"});
  site_.AddEpisode(1, "4", "http://media/first.rm?x");
  site_.AddEpisode(7, "3", "http://media/seven.rm?x");
  const struct {
    std::string query;
    std::string title;
    std::string address;
  } cases[] = {
      {"id1=3&id2=7", "正在播放:ABC", "http://media/seven.rm?x"},
      {"id1=%203%20&id2=%2B7", "正在播放:ABC", "http://media/seven.rm?x"},
      {"id1=3&id2=1", "正在播放:ABC", "http://media/first.rm?x"},  // not checked against id1
      {"id1=3", "正在播放:ABC", ""},
      {"id1=3&id2=99", "正在播放:ABC", ""},
      {"id1=3&id2=7x", "正在播放:ABC", ""},
      {"id1=3&id2=1%20or%201=1", "正在播放:ABC", ""},
      {"id1=3&id2=4294967303", "正在播放:ABC", ""},  // 7 beyond the 32-bit range
      {"id1=abc&id2=7", "正在播放:", "http://media/seven.rm?x"},
      {"id1=99&id2=7", "正在播放:", "http://media/seven.rm?x"},
      {"id1=0%20or%201=1&id2=7", "正在播放:", "http://media/seven.rm?x"},
      {"", "正在播放:", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const Rendered r = site_.Render("look.asp?" + c.query);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(WindowTitle(r.body), c.title);
    EXPECT_EQ(ActName(r.body), c.address);
    // The closing tags show that a failed lookup doesn't cut the page short.
    EXPECT_TRUE(r.body.ends_with("</CENTER></BODY>\r\n"));
  }
  EXPECT_EQ(site_.Log(), "");
}

TEST_F(LookPageTest, ThePageScriptChoosesThePlayerByTheStoredAddress) {
  // The shell prints node's path if it finds one, so empty output means there is none. The skip
  // returns from the test before anything is rendered.
  if (RunCommand("command -v node").empty()) GTEST_SKIP() << "node is not installed";
  const std::string real = "real";
  const std::string wmp = "wmp";
  // The first player needs ".rm?" or ".rmvb?" in lower case with something before it. "x.rm?" has
  // the match at position 1 and qualifies, ".rm?key=1" has it at position 0 and doesn't, and
  // "a.rm" lacks the question mark.
  const struct {
    std::string url;
    std::string player;
  } cases[] = {
      {"http://media/a.rmvb?key=1", real},
      {"http://media/a.rm?key=1", real},
      {"x.rm?", real},
      {"http://media/a.rm", wmp},
      {"http://media/a.rmvb", wmp},
      {"http://media/a.RMVB?key=1", wmp},
      {"http://media/a.RM?key=1", wmp},
      {".rm?key=1", wmp},
      {".rmvb?key=1", wmp},
      {"mms://media/a.wmv", wmp},
      {"", wmp},
  };
  site_.AddMovie({.articleid = 1});
  int id = 0;
  for (const auto& c : cases) {
    // Each case adds an episode under a new number, so the rows of earlier cases stay in the
    // catalogue without being asked for.
    site_.AddEpisode(++id, "1", c.url);
    SCOPED_TRACE(c.url);
    const std::string events =
        PlayerEvents(site_.Render("look.asp?id1=1&id2=" + std::to_string(id)).body);
    const std::string asked = "bobo GetActURL " + c.url + "\n";
    // Checked ahead of the full comparison, so a wrong address is told apart from a wrong choice
    // of player.
    EXPECT_TRUE(events.starts_with(asked)) << events;
    if (c.player == real) {
      // The order matters as well as the calls: both players are stopped before either is shown,
      // and the source is set before play begins.
      EXPECT_EQ(events, asked +
                            "wmp stop\nreal DoStop\nwmp display=none\nreal display=inline\n"
                            "panel display=inline\nreal SetSource p2p:" + c.url +
                            "\nreal DoPlay\nshown real\n");
    } else {
      // Windows Media Player plays, and 1.5 seconds later is restarted.
      EXPECT_EQ(events, asked +
                            "wmp stop\nreal DoStop\nreal display=none\npanel display=none\n"
                            "wmp display=inline\nwmp url=p2p:" + c.url +
                            "\nwmp play\nsetTimeout 1500\nafter 1500\nwmp stop\nwmp play\n"
                            "shown wmp\n");
    }
  }
}

TEST_F(LookPageTest, NoCatalogueGivesTheMarkAlone) {
  // Here the mark is the entire body, because nothing of the page is written before the catalogue
  // is opened.
  site_.BreakCatalogue();
  EXPECT_EQ(site_.Render("look.asp?id1=1&id2=1").body, "！");
}

TEST_F(LookPageTest, WholePageInEmissionOrder) {
  site_.AddMovie({.articleid = 3, .title = "龙门客栈"});
  site_.AddEpisode(31, "3", "http://media/longmen_1.rmvb?a=1");
  const Rendered r = site_.Render("look.asp?id1=3&id2=31");
  EXPECT_EQ(r.body, GoldenText("look.html", r.body));
}

}  // namespace
}  // namespace zelvo::testing
