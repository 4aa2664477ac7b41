// The catalogue file as the operator leaves it: one the server may read but
// not write, and one replaced or deleted while the server runs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "catalogue_fixture.h"
#include "tests/serve_harness.h"
#include "tests/support/site_fixture.h"
#include "values/failure.h"
#include "values/gbk.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using testing::Movie;
using testing::Rendered;
using testing::RenderOptions;
using testing::SiteFixture;

std::string Bytes(const fs::path& file) { return e2e::Slurp(file); }

// The pages as a process that may not write the catalogue. As root (which
// file modes do not stop) the renderer runs as nobody, when nobody can reach
// it; otherwise the file is made immutable (chattr +i), which root respects,
// in a folder root can write. Not as root, the modes alone refuse it.
class ReadOnlyCatalogueTest : public ::testing::TestWithParam<bool> {
 protected:
  static constexpr const char* kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

  void SetUp() override {
    site_.AddCategory("动作片");
    site_.AddMovie({.articleid = 1, .title = "只读的电影", .hits = 5});
    site_.AddEpisode(1, "1", "http://media/one.rm");
    const bool folder_writable = GetParam();
    if (geteuid() != 0) {
      fs::permissions(site_.database(), fs::perms(0444));
      fs::permissions(site_.dir(), folder_writable ? fs::perms(0777) : fs::perms(0555));
      return;
    }
    fs::permissions(site_.dir(), folder_writable ? fs::perms::all : fs::perms(0755));
    const std::string nobody_reaches =
        std::string(kNobody) + " sh -c " +
        testing::ShellQuote("test -x " + std::string(ZELVO_BIN_DIR) + "/zelvo-render && test -r " +
                            site_.config().string()) +
        " 2>/dev/null";
    if (std::system(nobody_reaches.c_str()) == 0) {
      options_.run_under = kNobody;
      return;
    }
    if (!folder_writable) GTEST_SKIP() << "nobody cannot reach the renderer here";
    immutable_ = std::system(("chattr +i " + testing::ShellQuote(site_.database().string()) +
                              " 2>/dev/null").c_str()) == 0;
    if (!immutable_) GTEST_SKIP() << "neither nobody nor chattr can refuse writes here";
  }
  void TearDown() override {
    if (immutable_) {
      std::system(("chattr -i " + testing::ShellQuote(site_.database().string())).c_str());
    }
    fs::permissions(site_.dir(), fs::perms(0755));
    fs::permissions(site_.database(), fs::perms(0644));
  }

  Rendered Render(const std::string& target, std::vector<std::string> forms = {}) {
    RenderOptions options = options_;
    options.forms = std::move(forms);
    return site_.Render(target, options);
  }

  SiteFixture site_;
  RenderOptions options_;
  bool immutable_ = false;
};

TEST_P(ReadOnlyCatalogueTest, ReadingPagesAreServedAndWritesAreSkipped) {
  const std::string before = Bytes(site_.database());
  const struct {
    std::string target;
    std::vector<std::string> forms;
  } pages[] = {
      {"/default.asp", {}},
      {"/allmovie.asp", {}},
      {"/class.asp", {}},
      {"/tjmovie.asp", {}},
      {"/newmovie.asp", {}},
      {"/look.asp?id1=1&id2=1", {}},
      // The two pages that write: the view count and the referrer row fail
      // as any statement may, and the page goes on.
      {"/movie.asp?id=1", {}},
      {"/search.asp", {"keyword=只读", "typeid=片名"}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.target);
    const Rendered r = Render(page.target, page.forms);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("只读的电影"), std::string::npos) << r.body.substr(0, 200);
  }
  EXPECT_NE(Render("/movie.asp?id=1").body.find("　5</td>"), std::string::npos)
      << "the view was not counted";
  EXPECT_EQ(Bytes(site_.database()), before) << "the catalogue was changed";
  EXPECT_EQ(site_.Scalar("select count(*) from comeform"), 0);
}

INSTANTIATE_TEST_SUITE_P(FolderWritableOrNot, ReadOnlyCatalogueTest, ::testing::Bool());

// Two handles of the pool at once, as two pages running side by side.
class ReplacedCatalogueTest : public CatalogueTest {
 protected:
  // Makes a catalogue holding one movie of the given title and moves it over
  // the catalogue's name, as an operator's `mv` would.
  void ReplaceWithMovie(const std::string& title) {
    const fs::path fresh = dir_ / ("fresh-" + std::to_string(++generation_) + ".db");
    CreateCatalogue(fresh.string());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
    const std::string sql = "insert into learning (articleid, title) values (1, '" + title + "')";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fs::rename(fresh, path_);
  }

  std::string Title(const Variant& connection) {
    Recordset rs;
    rs.Open("select title from learning where articleid=1", connection, kOpenKeyset,
            kLockReadOnly);
    return rs.Eof() ? "" : rs.Field("title").text();
  }

  int generation_ = 0;
};

TEST_F(ReplacedCatalogueTest, NextConnectionReadsTheNewFileOnceTheOldOnesAreClosed) {
  AddMovie(1, "旧的", "动作片");
  {
    Variant idle = OpenConnection();
    EXPECT_EQ(Title(idle), "旧的");
  }  // back in the pool
  Variant in_use = OpenConnection();
  Variant second = OpenConnection();

  ReplaceWithMovie("新的");
  // The old file's -wal and -shm still stand beside the new one: while a
  // handle on the old file is open, none opens the new one.
  EXPECT_THROW(OpenConnection(), Failure);
  in_use = Variant();
  second = Variant();
  EXPECT_EQ(Title(OpenConnection()), "新的");

  // Deleted: the next connection fails; made anew: it reads the new file.
  fs::remove(path_);
  EXPECT_THROW(OpenConnection(), Failure);
  ReplaceWithMovie("又新的");
  EXPECT_EQ(Title(OpenConnection()), "又新的");
}

// A page that finds an idle handle on the old file opens the new one once
// the pages still holding handles on the old file end: each is finished as
// it comes back, not put back idle, where it would keep the new file shut.
TEST_F(ReplacedCatalogueTest, HandlesLentOnTheOldFileAreFinishedAsTheyComeBack) {
  AddMovie(1, "旧的", "动作片");
  Variant idle = OpenConnection();
  Variant in_use = OpenConnection();
  idle = Variant();  // back in the pool

  ReplaceWithMovie("新的");
  std::string title;
  std::thread next_page([&] {
    try {
      title = Title(OpenConnection());
    } catch (const Failure& failure) {
      title = failure.description();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  in_use = Variant();  // that page ends while the next one waits
  next_page.join();
  EXPECT_EQ(title, "新的");
}

TEST(ReplacedCatalogueServeTest, RequestsAfterTheReplacementAnswerFromTheNewFile) {
  e2e::ServedSite site;
  const fs::path catalogue = site.folder() / "catalogue.db";
  const fs::path fresh = site.folder() / "fresh.db";
  e2e::HttpClient a(site.port()), b(site.port());
  const auto title_of = [](e2e::HttpClient& client) -> std::string {
    if (!client.Send(e2e::HttpClient::Get("/movie.asp?id=12"))) return "(no connection)";
    const auto res = client.Read();
    if (!res) return "(no answer)";
    const std::string page = DecodeGbk(res->body());
    const size_t open = page.find("<title>"), close = page.find("</title>");
    return open == std::string::npos || close == std::string::npos
               ? page.substr(0, 40)
               : page.substr(open + 7, close - open - 7);
  };
  const std::string old_title = title_of(a);
  EXPECT_EQ(title_of(b), old_title);
  ASSERT_NE(old_title, "换过的目录");

  ASSERT_EQ(e2e::RunProgram({"zelvo-catalogue", "init", fresh.string()}, site.folder()).status, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "insert into learning (articleid, title) values (12, '换过的目录')", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  fs::rename(fresh, catalogue);
  for (int round = 0; round < 4; ++round) {
    EXPECT_EQ(title_of(round % 2 ? a : b), "换过的目录") << "round " << round;
  }

  fs::remove(catalogue);
  EXPECT_EQ(title_of(a), "<html>\r\n！");
  EXPECT_EQ(title_of(b), "<html>\r\n！");
}

}  // namespace
}  // namespace zelvo
