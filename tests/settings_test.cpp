// The configuration file: a good one read whole, every kind of bad one
// refused with the file, line and key named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "dispatch/page_dispatch.h"
#include "host/settings.h"

namespace zelvo {
namespace {

constexpr const char* kGood = R"([catalogue]
backend = "sqlite"
sqlserver = "db.example"
sqluid = "web"
sqlpwd = "pw"
sqldatabase = "var/catalogue.db"

[site]
siteurl = "http://127.0.0.1:8080/"
adscripturl = "http://127.0.0.1:8080/js_ad/"
softsiteurl = "http://127.0.0.1:8080/soft/"
root = "site"

[server]
listen = "127.0.0.1:9000"
threads = 3

[component]
logdir = ""

[pages."default.asp"]
flashurl1 = "a"
flashurl2 = ""
)";

class SettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& text) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zelvo-settings-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const auto file = dir / "site.toml";
    std::ofstream(file) << text;
    return file;
  }
};

TEST_F(SettingsTest, ReadsEveryKey) {
  unsetenv("ZELVO_SQLPWD");
  const auto file = Write(kGood);
  const Settings s = LoadSiteSettings(file);
  EXPECT_EQ(s.backend, Backend::kSqlite);
  EXPECT_EQ(s.component.sqlserver, "db.example");
  EXPECT_EQ(s.component.sqlpwd, "pw");
  EXPECT_EQ(s.component.sqldatabase, (file.parent_path() / "var/catalogue.db").string());
  EXPECT_EQ(s.site_root, file.parent_path() / "site");
  EXPECT_EQ(s.listen, "127.0.0.1:9000");
  EXPECT_EQ(s.threads, 3u);
  ASSERT_EQ(s.PropertiesFor("DEFAULT.ASP").size(), 2u);
  EXPECT_EQ(s.PropertiesFor("default.asp")[0].second, "a");
  EXPECT_TRUE(s.PropertiesFor("class.asp").empty());

  setenv("ZELVO_SQLPWD", "from-env", 1);
  EXPECT_EQ(LoadSiteSettings(file).component.sqlpwd, "from-env");
  unsetenv("ZELVO_SQLPWD");
}

TEST_F(SettingsTest, RefusesBadFilesNamingLineAndKey) {
  unsetenv("ZELVO_SQLPWD");
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    std::string expected;  // part of the message after the file name
  } cases[] = {
      {replace(kGood, "threads = 3", "threads = \"3\""), ":16: server.threads: must be an integer"},
      {replace(kGood, "threads = 3", "threads = 3\nspeed = 1"), ":17: server.speed: unknown key"},
      {replace(kGood, "siteurl = \"http://127.0.0.1:8080/\"\n", ""), "site.siteurl: missing"},
      {replace(kGood, "sqlpwd = \"pw\"\n", ""), "catalogue.sqlpwd: missing"},
      {replace(kGood, "backend = \"sqlite\"", "backend = \"oracle\""), ":2: catalogue.backend"},
      {replace(kGood, "[pages.\"default.asp\"]", "[pages.\"nosuch.asp\"]"),
       "pages.nosuch.asp: not a page"},
      {replace(kGood, "flashurl2", "flashurl9"), ":23: pages.default.asp.flashurl9: not a page variable"},
      {replace(kGood, "listen = ", "listen = = "), ":15"},
  };
  for (const Case& c : cases) {
    const auto file = Write(c.text);
    try {
      LoadSiteSettings(file);
      ADD_FAILURE() << "accepted: " << c.expected;
    } catch (const SettingsError& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind(file.string(), 0), 0u) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
  EXPECT_THROW(LoadSiteSettings("/nonexistent/zelvo.toml"), SettingsError);
}

}  // namespace
}  // namespace zelvo
