// The configuration file: a good one read whole, every kind of bad one
// refused with the file, line and key named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "dispatch/page_dispatch.h"
#include "host/settings.h"

namespace zelvo {
namespace {

// Feeds TOML text to LoadSiteSettings and checks the Settings that come back or the message of the
// SettingsError thrown. The text below is the accepted base: tests copy it, edit it by searching
// for a phrase, write it to a temporary folder and load it from there. Since expected messages
// carry line numbers, adding or moving a line here changes what they must say. ZELVO_SQLPWD in the
// environment overrides the password in the file, so the tests clear it before loading.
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
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& text) {
    std::filesystem::create_directories(dir_);
    const auto file = dir_ / "site.toml";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and closed before a caller loads it. Opening truncates, so a path kept from an earlier call
    // now reads as the latest text.
    std::ofstream(file) << text;
    return file;
  }

  // The process id and the test's name make the folder distinct, so tests run at once in separate
  // processes neither overwrite nor delete one another's file.
  const std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() /
      ("zelvo-settings-" + std::to_string(::getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(SettingsTest, ReadsEveryKey) {
  unsetenv("ZELVO_SQLPWD");
  const auto file = Write(kGood);
  const Settings s = LoadSiteSettings(file);
  EXPECT_EQ(s.backend, Backend::kSqlite);
  EXPECT_EQ(s.component.sqlserver, "db.example");
  EXPECT_EQ(s.component.sqlpwd, "pw");
  // A relative database path is taken from the folder of the configuration file, not from the
  // working directory.
  EXPECT_EQ(s.component.sqldatabase, (file.parent_path() / "var/catalogue.db").string());
  EXPECT_EQ(s.site_root, file.parent_path() / "site");
  EXPECT_EQ(s.listen, "127.0.0.1:9000");
  EXPECT_EQ(s.threads, 3u);
  // Page names are looked up without regard to case, though the section is written in small
  // letters.
  ASSERT_EQ(s.PropertiesFor("DEFAULT.ASP").size(), 2u);
  EXPECT_EQ(s.PropertiesFor("default.asp")[0].second.text_value(), "a");
  EXPECT_TRUE(s.PropertiesFor("class.asp").empty());
  // The text has no [routes] table, so these eight are the defaults; a file with a table of its
  // own replaces them.
  ASSERT_EQ(s.routes.size(), 8u);
  EXPECT_EQ(s.routes.at("allmovie.asp"), "zelvo_qx.Class2");
  EXPECT_EQ(s.routes.at("default.asp"), "zelvo_qx.Class6");
  EXPECT_TRUE(s.registry.empty());

  // The file still says pw here, so reading from-env proves that the environment wins. The
  // variable belongs to the whole process: left set, it would reach later loads.
  setenv("ZELVO_SQLPWD", "from-env", 1);
  EXPECT_EQ(LoadSiteSettings(file).component.sqlpwd, "from-env");
  unsetenv("ZELVO_SQLPWD");
}

TEST_F(SettingsTest, RefusesBadFilesNamingLineAndKey) {
  unsetenv("ZELVO_SQLPWD");
  // Works on its own copy, so a case starts from the unedited base, and changes the first match
  // alone. For an absent phrase find returns npos, and replace then throws std::out_of_range
  // instead of quietly testing the base text.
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
      {replace(kGood, "threads = 3", "threads = 5000"), ":16: server.threads: must be from 0 to 1024"},
      {replace(kGood, "threads = 3", "access_log_format = \"xml\""), ":16: server.access_log_format"},
      {replace(kGood, "8080/js_ad/", "8080/js_ad"), ":10: site.adscripturl: must end with \"/\""},
      {replace(kGood, "8080/soft/", "8080/soft"), ":11: site.softsiteurl: must end with \"/\""},
      {replace(kGood, "siteurl = \"http://127.0.0.1:8080/\"", "siteurl = \"http://x\""),
       ":9: site.siteurl: must end with \"/\""},
      {replace(kGood, "flashurl2 = \"\"", "flashurl2 = [1]"),
       ":23: pages.default.asp.flashurl2: must be text, a number or a truth value"},
      {kGood + std::string("[routes]\n\"index.asp\" = \"zelvo_qx.Class9\"\n"),
       "routes.index.asp: \"zelvo_qx.Class9\" is not a class"},
      {kGood + std::string("[routes]\n\"a/index.asp\" = \"zelvo_qx.Class6\"\n"),
       "routes.a/index.asp: must be a page file name"},
      {kGood + std::string("[routes]\n\"index.asp\" = 6\n"), "routes.index.asp: must be a string"},
      {kGood + std::string("[routes]\n\"index.asp\" = \"zelvo_qx.Class6\"\n"
                           "\"INDEX.asp\" = \"zelvo_qx.Class6\"\n"),
       "the page is routed twice"},
      // With routes given, a page section is checked against its routed class.
      {kGood + std::string("[routes]\n\"default.asp\" = \"zelvo_qx.Class2\"\n"),
       "pages.default.asp.flashurl1: not a page variable"},
      {replace(kGood, "sqldatabase", "port = 70000\nsqldatabase"), ":6: catalogue.port: must be from 1 to 65535"},
      {replace(kGood, "sqldatabase", "port = \"5432\"\nsqldatabase"), "catalogue.port: must be an integer"},
      {replace(kGood, "sqldatabase", "driver = \"a}b\"\nsqldatabase"), "catalogue.driver: must not hold"},
      {replace(kGood, "sqldatabase", "statement_timeout_seconds = 0\nsqldatabase"),
       "catalogue.statement_timeout_seconds: must be from 1 to 3600"},
      {replace(kGood, "sqldatabase", "connect_timeout_seconds = 7200\nsqldatabase"),
       "catalogue.connect_timeout_seconds: must be from 1 to 3600"},
      {replace(kGood, "\n[site]", "attributes = { PWD = \"x\" }\n[site]"),
       "catalogue.attributes.PWD: is set by the [catalogue] settings"},
      {replace(kGood, "\n[site]", "attributes = { \"a;b\" = \"x\" }\n[site]"),
       "catalogue.attributes.a;b: is not an ODBC attribute name"},
      {replace(kGood, "\n[site]", "attributes = { TDS_Version = 7.4 }\n[site]"),
       "catalogue.attributes.TDS_Version: must be a string or an integer"},
  };
  for (const Case& c : cases) {
    const auto file = Write(c.text);
    try {
      LoadSiteSettings(file);
      ADD_FAILURE() << "accepted: " << c.expected;
    } catch (const SettingsError& e) {
      const std::string msg = e.what();
      // rfind with start 0 can match at the very beginning alone, so this checks that the message
      // starts with the file's path.
      EXPECT_EQ(msg.rfind(file.string(), 0), 0u) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
}

TEST_F(SettingsTest, NamesEveryErrorAtOnceAndWhyAFileCannotBeRead) {
  unsetenv("ZELVO_SQLPWD");
  std::string text = kGood;
  // The edits move lines: without the sqluid line, softsiteurl goes from 11 to 10 and threads from
  // 16 to 15, with speed following on 16. The lengths 11, 10 and 15 must match the phrases
  // searched for.
  text.replace(text.find("threads = 3"), 11, "threads = \"3\"\nspeed = 1");
  text.replace(text.find("8080/soft/"), 10, "8080/soft");
  text.replace(text.find("sqluid = \"web\"\n"), 15, "");
  const auto file = Write(text);
  try {
    LoadSiteSettings(file);
    ADD_FAILURE() << "accepted";
  } catch (const SettingsError& e) {
    const std::string msg = e.what();
    for (const char* expected : {"catalogue.sqluid: missing", ":10: site.softsiteurl",
                                 ":15: server.threads: must be an integer",
                                 ":16: server.speed: unknown key"}) {
      EXPECT_NE(msg.find(expected), std::string::npos) << expected << " in\n" << msg;
    }
    // Four errors on lines of their own make three newlines, so a further error or a closing
    // newline would fail here.
    EXPECT_EQ(std::count(msg.begin(), msg.end(), '\n'), 3) << msg;
  }

  auto reason = [](const std::filesystem::path& file) {
    try {
      LoadSiteSettings(file);
    } catch (const SettingsError& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  // These are the system's own texts for ENOENT and EISDIR, so an unreadable path is reported by
  // its cause.
  EXPECT_NE(reason("/nonexistent/zelvo.toml").find("No such file or directory"), std::string::npos);
  EXPECT_NE(reason(file.parent_path()).find("Is a directory"), std::string::npos);
}

// Every number has a range: a value outside it, however large, is refused
// with the range named instead of wrapping or overflowing; its ends are taken.
TEST_F(SettingsTest, NumbersOutsideTheirRangeAreRefused) {
  unsetenv("ZELVO_SQLPWD");
  const std::string base(kGood);
  const auto with = [&](const std::string& line) {
    std::string text = base;
    text.replace(text.find("threads = 3"), 11, line);
    return text;
  };
  const struct {
    const char* key;
    int64_t min, max;
  } ranges[] = {
      {"threads", 0, 1024},
      {"io_threads", 0, 64},
      {"max_connections", 1, 1000000},
      {"max_connections_per_address", 1, 1000000},
      {"max_sending_per_address", 1, 1000000},
      {"max_header_bytes", 256, 65535},
      {"max_target_bytes", 16, 65535},
      {"max_body_bytes", 0, int64_t{1} << 30},
      {"request_timeout_seconds", 1, 3600},
  };
  for (const auto& r : ranges) {
    // Just outside both ends, then values that give away narrowing: 4294967297 is 2^32 + 1 and
    // would become 1 in 32 bits, which threads would accept.
    for (int64_t bad : {r.min - 1, r.max + 1, int64_t{4294967297}, INT64_MAX, INT64_MIN}) {
      if (bad >= r.min && bad <= r.max) continue;
      const auto file = Write(with(std::string(r.key) + " = " + std::to_string(bad)));
      try {
        LoadSiteSettings(file);
        ADD_FAILURE() << r.key << " = " << bad << " accepted";
      } catch (const SettingsError& e) {
        const std::string expected = std::string("server.") + r.key + ": must be from " +
                                     std::to_string(r.min) + " to " + std::to_string(r.max);
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
      }
    }
    for (int64_t good : {r.min, r.max}) {
      EXPECT_NO_THROW(LoadSiteSettings(Write(with(std::string(r.key) + " = " + std::to_string(good)))))
          << r.key << " = " << good;
    }
  }
}

TEST_F(SettingsTest, ALogFolderThatDoesNotExistIsRefused) {
  unsetenv("ZELVO_SQLPWD");
  std::string text(kGood);
  text.replace(text.find("logdir = \"\""), 11, "logdir = \"no-such-folder\"");
  try {
    LoadSiteSettings(Write(text));
    ADD_FAILURE() << "accepted";
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(":19: component.logdir: the folder"), std::string::npos)
        << e.what();
  }
}

TEST_F(SettingsTest, RoutesPagePropertiesOfAnyScalarTypeAndTheRegistryFolder) {
  unsetenv("ZELVO_SQLPWD");
  std::string text = kGood;
  text.replace(text.find("logdir = \"\""), 11, "logdir = \"\"\nregistry = \"reg\"");
  // The base text ends inside the default.asp section, so flashurl3 joins that section before the
  // new headers begin.
  text += "flashurl3 = 7\n"
          "[pages.\"index.asp\"]\nflashurl1 = 2.5\nFLASHURL2 = true\n"
          "[routes]\n\"Index.asp\" = \"zelvo_qx.class6\"\n\"default.asp\" = \"zelvo_qx.Class6\"\n";
  const auto file = Write(text);
  const Settings s = LoadSiteSettings(file);
  EXPECT_EQ(s.registry, file.parent_path() / "reg");
  ASSERT_EQ(s.routes.size(), 2u);
  // The page name is folded to small letters as a key, while the class name keeps the spelling of
  // the file.
  EXPECT_EQ(s.routes.at("index.asp"), "zelvo_qx.class6");
  const PageProperties& home = s.PropertiesFor("default.asp");
  ASSERT_EQ(home.size(), 3u);
  EXPECT_EQ(home[2].second.kind(), Variant::Kind::kInteger);
  EXPECT_EQ(home[2].second.integer_value(), 7);
  // Keyed by name so the checks do not rest on the order of the list. Property names keep their
  // case, as FLASHURL2 shows. The iterators come from two calls, which therefore must refer to the
  // same list.
  std::map<std::string, Variant> index(s.PropertiesFor("INDEX.ASP").begin(),
                                       s.PropertiesFor("INDEX.ASP").end());
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at("flashurl1").double_value(), 2.5);
  EXPECT_EQ(index.at("FLASHURL2").kind(), Variant::Kind::kBoolean);
  EXPECT_TRUE(index.at("FLASHURL2").bool_value());
}

// What [catalogue] adds for a database server extends the pages' string
// and leaves the four settings' slots as the pages write them.
TEST_F(SettingsTest, CatalogueServerKeysExtendThePagesConnectionString) {
  unsetenv("ZELVO_SQLPWD");
  std::string text = kGood;
  text.replace(text.find("sqldatabase"), 0,
               "driver = \"PostgreSQL Unicode\"\nport = 5433\nconnect_timeout_seconds = 3\n"
               "statement_timeout_seconds = 4\n");
  text.replace(text.find("\n[site]"), 0,
               "\n[catalogue.attributes]\nsslmode = \"require\"\nFetch = 100\n"
               "Options = \"a;b {c}\"\n");
  const Settings s = LoadSiteSettings(Write(text));
  EXPECT_EQ(s.catalogue_timeouts.connect_seconds, 3);
  EXPECT_EQ(s.catalogue_timeouts.statement_seconds, 4);
  // Attributes come out in byte order of their names, capitals first, not in file order: Fetch,
  // Options, sslmode. The Options value holds a semicolon and braces, so it is wrapped in braces
  // with its closing one doubled: a;b {c} becomes {a;b {c}}}, and the semicolon does not end the
  // attribute.
  EXPECT_EQ(CatalogueConnectionString(s.component),
            "driver={PostgreSQL Unicode};server=db.example;uid=web;pwd=pw;database=" +
                s.component.sqldatabase +
                ";port=5433;Fetch=100;Options={a;b {c}}};sslmode=require;");

  // Without the extra keys the driver is sql server, no port or attribute is appended and the
  // statement timeout keeps its default.
  const Settings plain = LoadSiteSettings(Write(kGood));
  EXPECT_EQ(plain.catalogue_timeouts.statement_seconds, DatabaseTimeouts{}.statement_seconds);
  EXPECT_EQ(CatalogueConnectionString(plain.component),
            "driver={sql server};server=db.example;uid=web;pwd=pw;database=" +
                plain.component.sqldatabase + ";");
}

}  // namespace
}  // namespace zelvo
