// The SQLite handle under the pages: what it shares with the other handles
// of the process, and the one read transaction of a page.
#include <sqlite3.h>
#include <sys/stat.h>

#include "catalogue_fixture.h"
#include "platform/group_commit.h"

namespace zelvo {
namespace {

class SqliteHandleTest : public CatalogueTest {
 protected:
  // Another program's connection to the catalogue, which never waits.
  struct Other {
    explicit Other(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~Other() { sqlite3_close(db); }
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    int TruncateLog() {
      return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3* db = nullptr;
  };

  static int64_t Number(Connection& page, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, Variant(std::shared_ptr<Object>(&page, [](Object*) {})), kOpenKeyset,
            kLockReadOnly);
    return rs.Field(int64_t{0}).integer_value();
  }

  int64_t LogBytes() const {
    struct stat info {};
    return ::stat((path_ + "-wal").c_str(), &info) == 0 ? info.st_size : -1;
  }
};

// SQLite's memory statistics count every allocation under one process-wide
// mutex; they must be off before SQLite starts, or every page thread
// queues on that mutex.
TEST_F(SqliteHandleTest, AllocationsAreNotCountedProcessWide) {
  AddMovie(1, "江湖", "动作片");
  EXPECT_EQ(Run("select title from learning").rows.size(), 1u);
  EXPECT_EQ(sqlite3_memory_used(), 0);
}

// The statements of a page share one read transaction: a commit of
// another program in the middle of the page is seen by the next page, and
// the page's snapshot is let go when it closes its connection, so that the
// log can be checkpointed and truncated.
TEST_F(SqliteHandleTest, APageReadsOneStateOfTheCatalogue) {
  AddMovie(1, "江湖", "动作片");
  Other other(path_);
  {
    Connection page(Backend::kSqlite);
    page.Open(ConnectionText());
    EXPECT_EQ(Number(page, "select count(*) from learning"), 1);
    ASSERT_EQ(other.Exec("insert into learning (articleid, title, typeid) values (2, 'b', 'c')"),
              SQLITE_OK);
    EXPECT_EQ(Number(page, "select count(*) from learning"), 1);
    EXPECT_EQ(page.Execute("select max(articleid) from learning")->Field(0).integer_value(), 1);
    EXPECT_EQ(other.TruncateLog(), SQLITE_BUSY);
    page.Close();
  }
  EXPECT_EQ(other.TruncateLog(), SQLITE_OK);
  EXPECT_EQ(LogBytes(), 0);
  Connection next(Backend::kSqlite);
  next.Open(ConnectionText());
  EXPECT_EQ(Number(next, "select count(*) from learning"), 2);
}

// What a page reads after its own write includes the write, whether the
// handle writes for itself or, under group commit, hands the write to the
// file's writer thread; a transaction the caller begins on the handle is
// its own.
class SqliteWriteTest : public SqliteHandleTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SqliteHandleTest::SetUp();
    if (GetParam()) service_.emplace(GroupCommitOptions{});
  }
  void TearDown() override {
    service_.reset();
    SqliteHandleTest::TearDown();
  }

  std::optional<GroupCommitService> service_;
};

TEST_P(SqliteWriteTest, APageSeesItsOwnWrites) {
  AddMovie(1, "江湖", "动作片");
  Connection page(Backend::kSqlite);
  page.Open(ConnectionText());
  const std::string hits = "select hits from learning where articleid=1";
  const int64_t before = Number(page, hits);
  page.handle().Run("update learning set hits=hits+1 where articleid=1", {});
  EXPECT_EQ(Number(page, hits), before + 1);
  EXPECT_EQ(page.Execute(hits)->Field(0).integer_value(), before + 1);

  page.handle().Run("begin transaction", {});
  page.handle().Run("update learning set hits=0 where articleid=1", {});
  EXPECT_EQ(Number(page, hits), 0);
  page.handle().Run("rollback transaction", {});
  EXPECT_EQ(Number(page, hits), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, SqliteWriteTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "GroupCommit" : "OwnHandle"; });

}  // namespace
}  // namespace zelvo
