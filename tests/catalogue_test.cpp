// Creating catalogues: the schema, the demo catalogue and zelvo-catalogue.
#include "schema/catalogue_schema.h"

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "catalogue_fixture.h"
#include "platform/sqlite_database.h"
#include "schema/catalogue_ddl.h"
#include "schema/demo_catalogue.h"
#include "values/failure.h"

namespace zelvo {
namespace {

// Builds catalogue files by several routes and compares what ends up in them: the library calls,
// the demo filler and the zelvo-catalogue program. Dump and Count go through the fixture's Run,
// which opens whichever file path_ names at that moment, so a test turns to another file by
// assigning path_. Two files are held to be the same when their dumps are equal. The script test
// at the end needs no file, as it only splits and compares the SQL text of the backends.
class DemoCatalogueTest : public CatalogueTest {
 protected:
  // Every row of every table, as text, in a fixed order.
  std::string Dump() const {
    std::string out;
    // Sorting by key makes equal rows give equal text whatever order they were stored in. The
    // comeform table is not part of the dump, so a test that cares about it must count its rows
    // separately.
    for (const char* sql : {"select * from type order by typeid",
                            "select * from learning order by articleid",
                            "select * from movieurl order by ID"}) {
      for (const auto& row : Run(sql).rows) {
        for (const Variant& field : row) out += field.text() + "|";
        out += "\n";
      }
    }
    return out;
  }

  // Returns the first field of the first row, so it serves max() and plain selects as well as
  // count(*). A query without rows makes at(0) throw, which fails the test.
  int64_t Count(const std::string& sql, const std::vector<Variant>& params = {}) const {
    return Run(sql, params).rows.at(0).at(0).integer_value();
  }
};

TEST_F(DemoCatalogueTest, CreateRefusesAnExistingFile) {
  EXPECT_THROW(CreateCatalogue(path_), Failure);
  // Here the file is new but its parent folders do not exist, and they are not made on the way.
  EXPECT_THROW(CreateCatalogue((dir_ / "no" / "such" / "folder.db").string()), Failure);
  // The refused call left the existing catalogue intact.
  EXPECT_EQ(Count("select count(*) from learning"), 0);
}

TEST_F(DemoCatalogueTest, SameDayGivesTheSameCatalogue) {
  const Date day{2024, 3, 1, 10, 0, 0};
  FillDemoCatalogue(path_, day);
  const std::string other = (dir_ / "other.db").string();
  CreateCatalogue(other);
  // The hour differs, 10:00 against 23:30, so equal dumps show that the content depends on the day
  // alone.
  FillDemoCatalogue(other, Date{2024, 3, 1, 23, 30, 0});
  const std::string first = Dump();
  // From here Dump reads the second file. Both lie in dir_, so TearDown still removes them.
  path_ = other;
  EXPECT_EQ(Dump(), first);
}

TEST_F(DemoCatalogueTest, LooksLikeTheSitesCatalogue) {
  const Date today{2024, 3, 1, 10, 0, 0};
  FillDemoCatalogue(path_, today);
  EXPECT_EQ(Count("select count(*) from type"), 10);
  EXPECT_EQ(Count("select count(*) from learning"), kDemoMovieCount);
  // The demo's dates are counted back from the day passed in: some movies fall on 1 March itself,
  // none on 2 March or later, and some before December.
  EXPECT_GT(Count("select count(*) from learning where dateandtime >= '2024-03-01' and "
                  "dateandtime < '2024-03-02'"),
            0);
  EXPECT_EQ(Count("select count(*) from learning where dateandtime >= '2024-03-02'"), 0);
  EXPECT_GT(Count("select count(*) from learning where dateandtime < '2023-12-01'"), 0);
  EXPECT_GT(Count("select count(*) from learning where canlook=3"), 0);
  EXPECT_GT(Count("select count(*) from learning where best=1"), 20);
  EXPECT_GT(Count("select count(*) from learning where name like '%<p>%'"), 0);
  EXPECT_GT(Count("select count(*) from learning where length(content) > 2300"), 0);
  EXPECT_GT(Count("select count(*) from learning where domurl=''"), 10);
  // The glob alone would also let poster00 or poster19 through. Twelve distinct names, the lowest
  // 01 and the highest 12, leave exactly poster01 to poster12. The two-digit numbers make min and
  // max on text agree with number order.
  const ResultSet posters = Run(
      "select count(distinct domurl), min(domurl), max(domurl), "
      "sum(domurl not glob 'admin/upimg/poster[01][0-9].gif') from learning where domurl<>''");
  EXPECT_EQ(posters.rows[0][0].integer_value(), 12);
  EXPECT_EQ(posters.rows[0][1].text_value(), "admin/upimg/poster01.gif");
  EXPECT_EQ(posters.rows[0][2].text_value(), "admin/upimg/poster12.gif");
  EXPECT_EQ(posters.rows[0][3].integer_value(), 0);
  EXPECT_EQ(Count("select count(*) from learning where movietype not in ('rm','md','mov')"), 0);
  // Some movies must have no episodes at all. The movie number is cast to text because nameid is
  // matched as text.
  EXPECT_GT(Count("select count(*) from learning l where not exists "
                  "(select 1 from movieurl m where m.nameid = cast(l.articleid as text))"),
            0);
  // The inner query counts the episodes of each movie, so this is the largest number that one
  // movie has.
  EXPECT_EQ(Count("select max(n) from (select count(*) n from movieurl group by nameid)"), 6);
  for (const char* scheme : {"rtsp://%.rmvb?id=%", "http://%.rm?%", "mms://%.wmv"}) {
    EXPECT_GT(Count("select count(*) from movieurl where url like ?", {scheme}), 0) << scheme;
  }
}

// Drops the tool's output and returns its exit status, or -1 if it did not exit normally.
int RunCatalogueTool(const std::string& arguments) {
  const std::string command =
      std::string(ZELVO_BIN_DIR) + "/zelvo-catalogue " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DemoCatalogueTest, ToolCreatesOnceAndRefusesTheSecondTime) {
  const std::string file = (dir_ / "demo.db").string();
  EXPECT_EQ(RunCatalogueTool("init --demo '" + file + "'"), 0);
  path_ = file;
  EXPECT_EQ(Count("select count(*) from learning"), kDemoMovieCount);
  EXPECT_NE(RunCatalogueTool("init '" + file + "'"), 0);
  // A refused init that had emptied the file would give 0 here instead of the demo's count.
  EXPECT_EQ(Count("select count(*) from learning"), kDemoMovieCount);
  EXPECT_NE(RunCatalogueTool("init"), 0);
  EXPECT_EQ(RunCatalogueTool("--help"), 0);
}

// A copy holds every row as the source had it; a non-empty target is left
// alone unless --replace is given; and the copy numbers the rows added to it
// later past the copied ones.
TEST_F(DemoCatalogueTest, CopyMovesEveryRowAndRefusesAFullTarget) {
  FillDemoCatalogue(path_, Date{2024, 3, 1, 10, 0, 0});
  // Dump leaves out comeform, so this row, found again by its userid, shows that the copy takes
  // that table too.
  Run("insert into comeform (comeform, userid, dateandtime) values (?, ?, ?)",
      {"http://referrer.example/", "7", Date{2024, 3, 1, 9, 0, 0}});
  const std::string source = path_;
  const std::string original = Dump();

  const std::string copy = (dir_ / "copy.db").string();
  const std::filesystem::path config = dir_ / "copy.toml";
  // The database is named relative to this configuration, and the test then finds the copy beside
  // copy.toml.
  std::ofstream(config) << "[catalogue]\nbackend = \"sqlite\"\nsqlserver = \"\"\nsqluid = \"\"\n"
                           "sqlpwd = \"\"\nsqldatabase = \"copy.db\"\n[site]\nsiteurl = \"http://x/\"\n"
                           "adscripturl = \"http://x/\"\nsoftsiteurl = \"http://x/\"\n";
  // The target is given as a configuration here and as a plain file further down. No copy.db
  // exists yet, so the copy has to create it.
  ASSERT_EQ(RunCatalogueTool("copy --from '" + source + "' --to '" + config.string() + "'"), 0);
  path_ = copy;
  EXPECT_EQ(Dump(), original);
  EXPECT_EQ(Count("select count(*) from comeform where userid='7'"), 1);

  // The target now differs from the source but is not empty. Still finding 10 movies after the
  // refused copy shows that it neither added nor removed rows.
  Run("delete from learning where articleid > 10");
  EXPECT_NE(RunCatalogueTool("copy --from '" + source + "' --to '" + copy + "'"), 0);
  EXPECT_EQ(Count("select count(*) from learning"), 10);
  EXPECT_EQ(RunCatalogueTool("copy --replace --from '" + source + "' --to '" + copy + "'"), 0);
  EXPECT_EQ(Dump(), original);

  // Despite its name this holds the highest episode number, not how many there are. If it were
  // 900, the row added next would have to get 901.
  const int64_t episodes = Count("select max(ID) from movieurl");
  Run("insert into movieurl (nameid, url) values ('1', 'mms://added')");
  EXPECT_EQ(Count("select ID from movieurl where url='mms://added'"), episodes + 1);
  EXPECT_NE(RunCatalogueTool("copy --from '" + (dir_ / "missing.db").string() + "' --to '" +
                             (dir_ / "other.db").string() + "'"),
            0);
}

// The three backends' scripts make the same tables and indexes, and split
// into statements whole.
TEST(CatalogueScriptTest, EveryBackendMakesTheSameTablesAndIndexes) {
  // Turns a script into a list such as "table learning", built from the second and third word of
  // each statement. A semicolon or comment mark left inside a statement would mean that the
  // splitting went wrong.
  const auto made = [](SqlDialect dialect) {
    std::vector<std::string> names;
    for (const std::string& statement : ScriptStatements(CatalogueScript(dialect))) {
      EXPECT_EQ(statement.find(';'), std::string::npos) << statement;
      EXPECT_EQ(statement.find("--"), std::string::npos) << statement;
      std::istringstream words(statement);
      std::string create, kind, name;
      words >> create >> kind >> name;
      EXPECT_EQ(create, "create") << statement;
      names.push_back(kind + " " + name);
    }
    return names;
  };
  const std::vector<std::string> sqlite = made(SqlDialect::kSqlite);
  // Four tables and seven indexes; a table or index added to the scripts changes this sum.
  EXPECT_EQ(sqlite.size(), 4u + 7u);
  // Comparing the lists also requires the same order in each script.
  EXPECT_EQ(made(SqlDialect::kPostgres), sqlite);
  EXPECT_EQ(made(SqlDialect::kSqlServer), sqlite);

  // The comment line, the indentation, the empty line and the closing semicolons go, but the
  // semicolon inside quotes must not end the statement.
  EXPECT_EQ(ScriptStatements("-- note\ncreate table a (\n  x text default ';'\n);\n\nselect 1;"),
            (std::vector<std::string>{"create table a (\nx text default ';'\n)", "select 1"}));
}

TEST_F(DemoCatalogueTest, TablesAreMadeOnceOnAnOpenDatabase) {
  std::unique_ptr<DatabaseHandle> db = OpenSqliteDatabase(path_);
  EXPECT_TRUE(HasCatalogueTables(*db));
  // Making the tables twice is refused with a Failure instead of being passed over.
  EXPECT_THROW(CreateCatalogueTables(*db), Failure);

  const std::string bare = (dir_ / "bare.db").string();
  // The file is a real database with a table of its own, so HasCatalogueTables must look for the
  // catalogue's tables and not merely for any table. The sqlite3 command has to be installed for
  // this step.
  ASSERT_EQ(std::system(("sqlite3 '" + bare + "' 'create table other (x)'").c_str()), 0);
  std::unique_ptr<DatabaseHandle> empty = OpenSqliteDatabase(bare);
  EXPECT_FALSE(HasCatalogueTables(*empty));
  CreateCatalogueTables(*empty);
  FillDemoCatalogue(*empty, Date{2024, 3, 1, 10, 0, 0});
  EXPECT_EQ(empty->Run("select count(*) from learning", {}).rows[0][0].integer_value(),
            kDemoMovieCount);
}

}  // namespace
}  // namespace zelvo
