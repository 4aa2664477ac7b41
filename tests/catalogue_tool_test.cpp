// zelvo-catalogue's tooling on real catalogue files: import is all or
// nothing and names the bad row, export then import gives the same
// catalogue, check finds each planted fault, and the one-row commands change
// what they say.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "host/settings.h"
#include "serve_harness.h"

namespace zelvo::e2e {
namespace {

// Runs zelvo-catalogue as its users would and judges it by exit status, messages and the rows left
// in the file. Each test has its own temporary folder, and Catalogue starts the program with
// arguments that name files there. Dump and Exec open those files with the SQLite library
// directly, so a fault in the tool's own reading or writing cannot hide itself. The usual course
// is to make a file with NewCatalogue, change it, run a command, then compare dumps or look for a
// phrase in the output.
class CatalogueToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelvo-cattool-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the real folder
    // name.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  ProgramResult Catalogue(std::vector<std::string> args) {
    // The list is taken by value, so putting the program name in front leaves the caller's
    // arguments as they were.
    args.insert(args.begin(), "zelvo-catalogue");
    return RunProgram(args, folder_);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  std::string NewCatalogue(const std::string& name, bool demo = false) {
    std::vector<std::string> args = {"init"};
    if (demo) args.push_back("--demo");
    args.push_back(Path(name));
    const ProgramResult made = Catalogue(args);
    // An ASSERT can't be used in a function that returns a value, so a failed init is recorded and
    // the test goes on.
    EXPECT_EQ(made.status, 0) << made.err;
    return Path(name);
  }

  // Every row of the three tables, as text, in key order.
  static std::string Dump(const std::string& db_file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    for (const char* sql : {"select * from type order by typeid",
                            "select * from learning order by articleid",
                            "select * from movieurl order by ID"}) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          const auto* text = sqlite3_column_text(stmt, i);
          // The type number goes before the value, so the whole number 1 reads "1:1" and the text
          // 1 reads "3:1". Without it a copy that turned numbers into text could pass as equal.
          out += std::to_string(sqlite3_column_type(stmt, i)) + ":" +
                 (text ? reinterpret_cast<const char*>(text) : "NULL") + "|";
        }
        out += "\n";
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
  }

  // Takes several statements separated by semicolons in one call, and a failing one is reported
  // with SQLite's own message.
  static void Exec(const std::string& db_file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(db_file.c_str(), &db);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message and the caller must free it. After success the pointer is null,
    // which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
  }

  fs::path folder_;
};

TEST_F(CatalogueToolTest, ExportThenImportGivesTheSameCatalogueInBothFormats) {
  const std::string demo = NewCatalogue("demo.db", true);
  // Text with commas, quotes, line breaks and markup survives too.
  Exec(demo, "update learning set content = 'a, \"b\"\r\nc <p>d' where articleid = 1");
  for (const std::string format : {"csv", "jsonl"}) {
    // The copy is made without demo rows, so whatever its dump shows came in through the import.
    const std::string out = Path("out-" + format), copy = NewCatalogue("copy-" + format + ".db");
    ProgramResult r = Catalogue({"export", demo, out, "--format", format});
    ASSERT_EQ(r.status, 0) << r.err;
    // Import is given just the folder and has to tell the format from the files in it.
    r = Catalogue({"import", copy, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("imported 10 categories, 300 movies and"), std::string::npos) << r.out;
    EXPECT_EQ(Dump(copy), Dump(demo)) << format;
  }
}

TEST_F(CatalogueToolTest, ABadRowChangesNothingAndIsNamed) {
  const std::string db = NewCatalogue("site.db");
  WriteFile(folder_ / "in" / "type.csv", "typeid,type\r\n1,动作片\r\n2,喜剧片\r\n");
  WriteFile(folder_ / "in" / "learning.csv",
            "articleid,title,typeid,canlook,dateandtime\r\n"
            "1,好片,动作片,0,2024-03-05 09:07:00\r\n"
            "2,坏片,动作片,x,2024-03-05 09:07:00\r\n"
            "3,\"多行\r\n标题\",喜剧片,1,yesterday\r\n");
  // The first two cases run on the same input and expect different messages, so import must go on
  // past a first bad row and report the later one too. An empty file name means that no movieurl
  // file is written.
  const struct {
    std::string file, text, expected;
  } cases[] = {
      {"", "", "learning.csv:3: canlook: \"x\" is not a whole number"},
      {"", "", "learning.csv:4: dateandtime: \"yesterday\" is not a date"},
      {"movieurl.jsonl", "{\"ID\": 1, \"nameid\": 1, \"url\": \"a.rm\", \"speed\": 2}\n",
       "movieurl.jsonl:1: speed: not a column of table movieurl"},
      {"movieurl.jsonl", "{\"ID\": 1, \"url\": \"a.rm\"}\nnot json\n",
       "movieurl.jsonl:1: nameid: missing"},
      {"movieurl.jsonl", "{\"ID\": 1, \"nameid\": 1, \"url\": \"a.rm\"}\nnot json\n",
       "movieurl.jsonl:2: not JSON"},
      // A row that only the database refuses: the same number twice.
      {"movieurl.csv", "ID,nameid,url\n7,1,a.rm\n7,1,b.rm\n", "movieurl.csv:3: "},
  };
  for (const auto& c : cases) {
    // Whatever the case before left behind has to go, or its rows would be read again. Removing a
    // file that is not there does no harm.
    fs::remove(folder_ / "in" / "movieurl.csv");
    fs::remove(folder_ / "in" / "movieurl.jsonl");
    // The faulty learning.csv is not put back afterwards, so this case must stay the last in the
    // list.
    if (c.file == "movieurl.csv") {
      // Every other file good, so the database sees the rows.
      WriteFile(folder_ / "in" / "learning.csv",
                "articleid,title,typeid\r\n1,好片,动作片\r\n");
    }
    if (!c.file.empty()) WriteFile(folder_ / "in" / c.file, c.text);
    const std::string before = Dump(db);
    const ProgramResult r = Catalogue({"import", db, Path("in")});
    EXPECT_EQ(r.status, 1) << c.expected;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
    // In the last case the categories, the movie and the first episode 7 are all acceptable, and
    // only the second 7 is refused. An unchanged dump shows that none of the good rows stayed
    // behind.
    EXPECT_EQ(Dump(db), before) << c.expected;
  }
}

TEST_F(CatalogueToolTest, CheckFindsEachPlantedFault) {
  const std::string db = NewCatalogue("site.db");
  // One row in each table, with values that check accepts. The clean result below matters: it
  // shows that the later complaints come from the planted change.
  Exec(db, R"(insert into type (typeid, type) values (1, '动作片');
insert into learning (articleid, title, typeid, canlook, movietype, onlinelook, softlevel)
  values (1, '好片', '动作片', 0, 'rm', 1, 3);
insert into movieurl (ID, nameid, url) values (1, '1', 'a.rm');)");
  ProgramResult r = Catalogue({"check", db});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no problems"), std::string::npos);

  const struct {
    std::string plant, expected;
  } faults[] = {
      {"insert into movieurl (ID, nameid, url) values (2, '99', 'b.rm')",
       "episode 2: nameid 99 is no movie"},
      {"update learning set typeid = '微电影'", "category \"微电影\" has no row in table type"},
      {"update learning set canlook = 7", "canlook 7 is not a level"},
      {"update learning set canlook = null", "canlook is NULL"},
      {"update learning set movietype = 'avi'", "movietype \"avi\" is not a player"},
      {"update learning set onlinelook = 2", "onlinelook 2"},
      {"update learning set softlevel = 9", "softlevel 9 has no star image"},
      {"drop index learning_hits_title", "no index on (hits,canlook,title)"},
      {"drop index movieurl_nameid", "table movieurl has no index on (nameid)"},
  };
  for (const auto& f : faults) {
    // Each fault goes into a new copy of the good file, so faults do not add up and each message
    // is caused by its own statement.
    fs::copy_file(db, Path("planted.db"), fs::copy_options::overwrite_existing);
    Exec(Path("planted.db"), f.plant);
    r = Catalogue({"check", Path("planted.db")});
    EXPECT_EQ(r.status, 1) << f.plant;
    EXPECT_NE(r.out.find(f.expected), std::string::npos) << f.plant << "\n" << r.out;
  }
}

TEST_F(CatalogueToolTest, OneRowCommandsSayWhatTheyChanged) {
  const std::string db = NewCatalogue("site.db");
  // The steps share one catalogue and build on each other, so their order matters. Movie 1 must be
  // added before it can be changed, and hide reports 1 -> 3 because add-movie set canlook=1. Show
  // then gives 0, not the level the movie had before it was hidden.
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } steps[] = {
      {{"add-category", db, "动作片"}, "added category 1: 动作片"},
      {{"add-movie", db, "好片", "动作片", "canlook=1"}, "added movie 1: articleid=1 title=\"好片\""},
      {{"set-movie", db, "1", "hits=5", "where=香港"}, "movie 1: where \"\" -> \"香港\""},
      {{"hide", db, "1"}, "movie 1: canlook 1 -> 3"},
      {{"show", db, "1"}, "movie 1: canlook 3 -> 0"},
      {{"add-episode", db, "1", "http://media/1.rm"}, "added episode 1 to movie 1 (好片)"},
      {{"remove-movie", db, "1"}, "removed movie 1 (好片) and its 1 episode"},
  };
  for (const auto& s : steps) {
    const ProgramResult r = Catalogue(s.args);
    EXPECT_EQ(r.status, 0) << s.args[0] << "\n" << r.err;
    EXPECT_NE(r.out.find(s.expected), std::string::npos) << r.out;
  }
  // The row reads as typeid 1 stored as a whole number (type 1) and the name stored as text (type
  // 3).
  EXPECT_EQ(Dump(db), "1:1|3:动作片|\n");  // the category stays, the movie and episode are gone

  // These depend on what the steps above left: movie 1 is gone, so changing it fails, while the
  // category is still there, so adding it again fails.
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } refused[] = {
      {{"set-movie", db, "1", "hits=5"}, "there is no movie 1"},
      {{"add-category", db, "动作片"}, "there is a category \"动作片\" already"},
      {{"set-movie", db, "x", "hits=1"}, "movie number"},
      {{"add-movie", db, "片", "动作片", "hits=many", "speed=1"}, "hits: \"many\" is not a whole number"},
  };
  for (const auto& s : refused) {
    const ProgramResult r = Catalogue(s.args);
    EXPECT_EQ(r.status, 1) << s.args[0];
    // Refusals are looked for on standard error, whereas the successful commands above report on
    // standard output.
    EXPECT_NE(r.err.find(s.expected), std::string::npos) << r.err;
  }
}

TEST_F(CatalogueToolTest, CommandsTakeTheCatalogueOfAConfiguration) {
  const std::string db = NewCatalogue("site.db", true);
  // The database is named without a folder, and the tool has to find the site.db that lies beside
  // this file.
  WriteFile(folder_ / "site.toml", R"([catalogue]
sqlserver = ""
sqluid = ""
sqlpwd = ""
sqldatabase = "site.db"
[site]
siteurl = "http://x/"
adscripturl = "http://x/js_ad/"
softsiteurl = "http://x/soft/"
)");
  // With --config the configuration takes the place of the catalogue file, and the remaining
  // arguments keep their order. No format is given, so the learning.csv looked for below also
  // shows that CSV is the default.
  ProgramResult r = Catalogue({"export", "--config", Path("site.toml"), Path("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder_ / "out" / "learning.csv"));
  r = Catalogue({"hide", "--config", Path("site.toml"), "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  // This configuration lacks the settings that site.toml gives, so the command must end with the
  // status kept for configuration errors.
  WriteFile(folder_ / "bad.toml", "[catalogue]\n");
  r = Catalogue({"check", "--config", Path("bad.toml")});
  EXPECT_EQ(r.status, kConfigurationErrorExit) << r.err;
}

}  // namespace
}  // namespace zelvo::e2e
