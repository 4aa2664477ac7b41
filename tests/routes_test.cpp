// Pages reached through [routes] and the component registry: an address
// routed to another class, and a class the registry does not hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

TEST(RoutesTest, AnAddressServesTheClassItIsRoutedTo) {
  SiteFixture site;
  site.AddCategory("动作片");
  site.AddMovie({.articleid = 1, .title = "第一部"});
  // Rendered before any routes are written, so that the body can serve as the reference for the
  // same class under another address.
  const Rendered home = site.Render("/default.asp");
  ASSERT_EQ(home.status, 200);

  // The address is written as Index.asp but asked for in lower and in upper case below: routes
  // match without regard to case.
  site.AppendConfig("[routes]\n\"Index.asp\" = \"zelvo_qx.Class6\"\n"
                    "\"movie.asp\" = \"zelvo_qx.Class1\"\n");
  const Rendered index = site.Render("/index.asp");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.raw_body, home.raw_body);
  EXPECT_EQ(site.Render("/INDEX.ASP").raw_body, home.raw_body);
  EXPECT_EQ(site.Render("/movie.asp?id=1").status, 200);
  // The routes replace the eight: the others are no pages now.
  EXPECT_EQ(site.Render("/default.asp").status, 404);
  // The bare "/" is gone as well, since neither of the two routes names default.asp.
  EXPECT_EQ(site.Render("/").status, 404);
}

TEST(RoutesTest, AClassThatIsNotRegisteredStopsTheProgramsAtStartUp) {
  SiteFixture site;
  const std::filesystem::path empty = site.dir() / "empty-registry";
  std::filesystem::create_directories(empty);
  for (const char* program : {"zelvo-render", "zelvo-serve"}) {
    int rc = 0;
    // The variable is set for this one command, pointing it at a folder without any class. Port 0
    // lets the system choose a free port. Standard error is joined to standard output so that the
    // message can be found in what RunCommand returns.
    const std::string command = "ZELVO_REGISTRY=" + ShellQuote(empty.string()) + " " +
                                ZELVO_BIN_DIR + "/" + program + " --config " +
                                ShellQuote(site.config().string()) +
                                (std::string(program) == "zelvo-serve"
                                     ? " --listen 127.0.0.1:0"
                                     : " /allmovie.asp") +
                                " 2>&1";
    const std::string out = RunCommand(command, &rc);
    EXPECT_NE(rc, 0) << program;
    // The message must name both the class and the folder searched.
    EXPECT_NE(out.find("zelvo_qx.Class"), std::string::npos) << out;
    EXPECT_NE(out.find("not registered in the registry folder " + empty.string()),
              std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace zelvo::testing
