// The eight pages on a catalogue copied from SQLite to PostgreSQL answer with
// the same bytes as on the SQLite file, writes included: the SQL Server
// forms of the pages' SQL are translated, the types come back alike, and
// zelvo-catalogue copy moves every row as it stands.
#include <gtest/gtest.h>

#include "platform/sqlite_database.h"
#include "tests/postgres/postgres_server.h"

namespace zelvo::e2e {
namespace {

struct Request {
  std::vector<std::string> arguments;  // zelvo-render's, the path last
};

// The answer without its Date header, which differs from second to second.
std::string WithoutDate(const std::string& answer) {
  // Copies the header lines one by one, leaving out those that start with "Date:", and stops at
  // the blank line. The body is then added untouched, so a body line starting with "Date:" stays:
  // "A: 1", "Date: x", blank, "Date: y" becomes "A: 1", blank, "Date: y".
  std::string out;
  size_t at = 0;
  while (at < answer.size()) {
    const size_t end = answer.find('\n', at);
    // The length takes in the newline, so kept lines join up again byte for byte. With no newline
    // left, npos takes the rest of the text.
    const std::string line = answer.substr(at, end == std::string::npos ? end : end - at + 1);
    if (!line.starts_with("Date:")) out += line;
    // The blank line itself has already been added to out, so the copy of the body starts one past
    // its newline.
    if (end == std::string::npos || line == "\r\n") {
      if (end != std::string::npos) out += answer.substr(end + 1);
      break;
    }
    at = end + 1;
  }
  return out;
}

// The rows sql gives on both databases, field by field as text.
void ExpectSameRows(DatabaseHandle& a, DatabaseHandle& b, const std::string& sql) {
  SCOPED_TRACE(sql);
  // Rows are compared by position, so a query giving several rows needs an order by: without one
  // the two databases may return the same rows in different orders.
  const ResultSet left = a.Run(sql, {}), right = b.Run(sql, {});
  // The size checks must be fatal, as the loops index both results by the left one's sizes. A
  // fatal failure leaves just this helper; the calling test goes on.
  ASSERT_EQ(left.rows.size(), right.rows.size());
  for (size_t r = 0; r < left.rows.size(); ++r) {
    ASSERT_EQ(left.rows[r].size(), right.rows[r].size());
    for (size_t c = 0; c < left.rows[r].size(); ++c) {
      ASSERT_EQ(left.rows[r][c].text(), right.rows[r][c].text()) << "row " << r << " column " << c;
    }
  }
}

// Gives each test a folder of its own, in which the configurations and SQLite files are written
// and the programs are run.
class PagesOnPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelvo-pg-pages-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path WriteConfig(const std::string& name, const std::string& catalogue) {
    const fs::path file = folder_ / name;
    WriteFile(file, catalogue + kSiteSections);
    return file;
  }

  // Failure is reported with EXPECT because gtest's ASSERT macros need a function that returns
  // void; the caller then gets whatever was printed.
  std::string Render(const fs::path& config, const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"zelvo-render", "--config", config.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const ProgramResult result = RunProgram(args, folder_);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  fs::path folder_;
};

TEST_F(PagesOnPostgresTest, EveryPageGivesTheSameBytesAsOnSqlite) {
  PostgresServer server = PostgresServer::Shared();
  const std::string database = server.CreateDatabase();

  // The demo catalogue with every hit count different, so no sort key ties.
  const std::string file = (folder_ / "catalogue.db").string();
  ASSERT_EQ(RunProgram({"zelvo-catalogue", "init", "--demo", file}, folder_).status, 0);
  // 7919 and 100003 share no factor, so ids less than 100003 apart cannot get the same count. The
  // products wrap, which also separates hit order from id order: id 12 gets 95028, id 13 gets
  // 102947 - 100003 = 2944. This has to run before the copy so that both catalogues start with the
  // same counts.
  OpenSqliteDatabase(file)->Run("update learning set hits = articleid * 7919 % 100003", {});

  const fs::path sqlite = WriteConfig(
      "sqlite.toml", "[catalogue]\nbackend = \"sqlite\"\nsqlserver = \"\"\nsqluid = \"\"\n"
                     "sqlpwd = \"\"\nsqldatabase = \"catalogue.db\"\n");
  const fs::path postgres = WriteConfig("postgres.toml", server.CatalogueSection(database));
  const ProgramResult copied =
      RunProgram({"zelvo-catalogue", "copy", "--from", file, "--to", postgres.string()}, folder_);
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_NE(copied.out.find("learning 300"), std::string::npos) << copied.out;

  // The order matters, because viewing a movie raises its hits and searches write to comeform. The
  // list asks for categories, ids and keywords that do not exist as well as ones that do, and ends
  // by repeating /default.asp after those writes.
  const std::vector<std::vector<std::string>> requests = {
      {"/default.asp"},
      {"/allmovie.asp"},
      {"/class.asp?typeid=动作片"},
      {"/class.asp?typeid=电视剧&page=2"},
      {"/class.asp?typeid=全部&page=3"},
      {"/class.asp?typeid=没有的栏目"},
      {"/tjmovie.asp?page=2"},
      {"/newmovie.asp"},
      {"/newmovie.asp?typeid=爱情片"},
      {"/movie.asp?id=77"},
      {"/movie.asp?id=250"},
      {"/movie.asp?id=99999"},
      {"/look.asp?id1=77&id2=300"},
      {"/look.asp?id1=1&id2=1"},
      {"--method", "POST", "--form", "keyword=爱", "--form", "typeid=片名", "--header",
       "Referer: http://friend.example/", "--cookie", "id8=visitor", "/search.asp"},
      {"--method", "POST", "--form", "keyword=张", "--form", "typeid=演员", "--cookie",
       "useridt=oker", "/search.asp"},
      {"--method", "POST", "--form", "keyword=%", "/search.asp"},
      {"--method", "POST", "--form", "keyword=没有这样的片名", "--form", "typeid=片名",
       "/search.asp"},
      {"/default.asp"},
  };
  for (const auto& request : requests) {
    // The path stands last in each request, after the options, so back() names the page in a
    // failure message.
    SCOPED_TRACE(request.back());
    // Each request goes once to either catalogue before the next one starts, which keeps their
    // writes in step.
    const std::string on_sqlite = WithoutDate(Render(sqlite, request));
    const std::string on_postgres = WithoutDate(Render(postgres, request));
    // Two equal failure answers would pass the comparison below; the minimum size keeps a short
    // error text from counting as a page.
    EXPECT_GT(on_sqlite.size(), 600u) << on_sqlite;
    // Comparing inside EXPECT_TRUE keeps two whole pages out of the failure message, which gives
    // the first differing offset instead. If one answer is the beginning of the other, that offset
    // is the shorter one's length.
    EXPECT_TRUE(on_sqlite == on_postgres) << "differs at byte "
        << std::mismatch(on_sqlite.begin(), on_sqlite.end(), on_postgres.begin(), on_postgres.end())
                   .first - on_sqlite.begin();
  }

  // The two writes landed alike.
  std::unique_ptr<DatabaseHandle> pg = server.Open(database);
  std::unique_ptr<DatabaseHandle> lite = OpenSqliteDatabase(file);
  ExpectSameRows(*lite, *pg, "select articleid, hits from learning order by articleid");
  ExpectSameRows(*lite, *pg, "select comeform, userid from comeform order by id");
  // A fixed count is needed besides the comparison, since two empty tables would also be equal.
  EXPECT_EQ(pg->Run("select count(*) from comeform", {}).rows[0][0].integer_value(), 3);
}

// init makes the tables and the demo catalogue on the server as on a file,
// and refuses a second time; copy takes the catalogue back to a file whole.
TEST_F(PagesOnPostgresTest, InitAndCopyRoundTrip) {
  PostgresServer server = PostgresServer::Shared();
  const std::string database = server.CreateDatabase();
  const fs::path postgres = WriteConfig("postgres.toml", server.CatalogueSection(database));
  ProgramResult made = RunProgram({"zelvo-catalogue", "init", "--demo", "--config", postgres.string()},
                                  folder_);
  ASSERT_EQ(made.status, 0) << made.err;
  // The tables exist by now, so even a plain init without --demo must fail and say why.
  made = RunProgram({"zelvo-catalogue", "init", "--config", postgres.string()}, folder_);
  EXPECT_NE(made.status, 0);
  EXPECT_NE(made.err.find("already has the catalogue's tables"), std::string::npos) << made.err;

  // copy takes either a configuration or an SQLite file at both ends; here the server is the
  // source and a new file the target.
  const std::string back = (folder_ / "back.db").string();
  ASSERT_EQ(RunProgram({"zelvo-catalogue", "copy", "--from", postgres.string(), "--to", back},
                       folder_).status, 0);
  // Another configuration for the same database, which still holds the demo catalogue. Copying
  // back into it is therefore refused until --replace is given.
  const fs::path again = WriteConfig("again.toml", server.CatalogueSection(database));
  const ProgramResult refused =
      RunProgram({"zelvo-catalogue", "copy", "--from", back, "--to", again.string()}, folder_);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("give --replace"), std::string::npos) << refused.err;
  EXPECT_EQ(RunProgram({"zelvo-catalogue", "copy", "--replace", "--from", back, "--to",
                        again.string()}, folder_).status, 0);

  std::unique_ptr<DatabaseHandle> pg = server.Open(database);
  std::unique_ptr<DatabaseHandle> lite = OpenSqliteDatabase(back);
  // select * brings in the columns by position, so this checks that both catalogues declare them
  // in the same order as well as holding the same values.
  for (const char* sql : {"select * from type order by typeid", "select * from learning order by articleid",
                          "select * from movieurl order by id"}) {
    ExpectSameRows(*lite, *pg, sql);
  }
  // Rules out two empty tables, and a replace that added the 300 movies to those already there.
  EXPECT_EQ(pg->Run("select count(*) from learning", {}).rows[0][0].integer_value(), 300);
  // Rows added without a number come after the copied ones.
  const int64_t last = pg->Run("select max(id) from movieurl", {}).rows[0][0].integer_value();
  pg->Run("insert into movieurl (nameid, url) values ('1', 'mms://added')", {});
  EXPECT_EQ(pg->Run("select id from movieurl where url = 'mms://added'", {}).rows[0][0].integer_value(),
            last + 1);
}

}  // namespace
}  // namespace zelvo::e2e
