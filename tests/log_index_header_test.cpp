// The log index header as the pages read it: every commit changes it, by
// whichever connection and after the log began again from its start, and
// nothing that only reads or copies the log back does.
#include "platform/log_index_header.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "catalogue_fixture.h"

namespace zelvo {
namespace {

class LogIndexHeaderTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    writer_ = OpenDb();
    other_ = OpenDb();
    Exec(other_, "select count(*) from comeform");  // opens the log index
  }

  void TearDown() override {
    sqlite3_close(other_);
    sqlite3_close(writer_);
    CatalogueTest::TearDown();
  }

  sqlite3* OpenDb() const {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    return db;
  }

  static void Exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
  }

  sqlite3* writer_ = nullptr;
  sqlite3* other_ = nullptr;
};

TEST_F(LogIndexHeaderTest, ChangesWithEveryCommitAndNothingElse) {
  std::optional<LogIndexHeader> index = LogIndexHeader::Of(other_);
  ASSERT_TRUE(index);
  struct Step {
    const char* what;
    bool by_other;
    const char* sql;
    bool changes;
  };
  const Step steps[] = {
      {"a commit", false, "insert into comeform (comeform) values ('a')", true},
      {"another connection's commit", true, "insert into comeform (comeform) values ('b')", true},
      {"a read", true, "select count(*) from comeform", false},
      {"a read transaction", false, "begin; select * from comeform; commit", false},
      {"a transaction rolled back", true, "begin; insert into comeform (comeform) values ('c'); rollback", false},
      {"a commit of nothing", false, "begin immediate; commit", false},
      {"copying the log back", true, "pragma wal_checkpoint(passive)", false},
      {"a commit in place", false, "update comeform set userid='u'", true},
      {"a commit that changes nothing", false, "update comeform set userid=userid", false},
      {"beginning the log again", false, "pragma wal_checkpoint(restart)", false},
      {"the first commit after", true, "insert into comeform (comeform) values ('d')", true},
      // Emptying the log writes the header anew: a change, though nothing
      // was committed, which costs only a look by the writer.
      {"truncating the log", false, "pragma wal_checkpoint(truncate)", true},
      {"a commit into the empty log", false, "insert into comeform (comeform) values ('e')", true},
  };
  LogIndexHeader::Bytes before = index->Read();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Exec(step.by_other ? other_ : writer_, step.sql);
    const LogIndexHeader::Bytes after = index->Read();
    EXPECT_EQ(after != before, step.changes);
    before = after;
  }
}

// What the writer reads of the header after its own commit: the log's
// length, as the commit left it, and whether the log began again since.
TEST_F(LogIndexHeaderTest, GivesTheLogsLengthAndWhetherItBeganAgain) {
  std::optional<LogIndexHeader> index = LogIndexHeader::Of(other_);
  ASSERT_TRUE(index);
  int logged = -1;  // the log's length in pages after the last commit, as SQLite tells it
  const auto hook = [](void* to, sqlite3*, const char*, int frames) {
    *static_cast<int*>(to) = frames;
    return SQLITE_OK;
  };
  sqlite3_wal_hook(writer_, hook, &logged);
  sqlite3_wal_hook(other_, hook, &logged);
  struct Step {
    const char* what;
    const char* sql;
    bool same_log;
  };
  const Step steps[] = {
      // A log never begun again takes new salts with its first page.
      {"the first commit into a new log", "insert into comeform (comeform) values ('a')", false},
      {"another commit", "update comeform set userid='u'", true},
      {"copying the log back", "pragma wal_checkpoint(passive)", true},
      {"beginning the log again", "pragma wal_checkpoint(restart)", true},
      {"the first commit after", "insert into comeform (comeform) values ('b')", false},
      {"truncating the log", "pragma wal_checkpoint(truncate)", false},
      // The salts came with the truncation.
      {"a commit into the emptied log", "insert into comeform (comeform) values ('c')", true},
  };
  LogIndexHeader::Bytes before = index->Read();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    logged = -1;
    Exec(writer_, step.sql);
    const LogIndexHeader::Bytes after = index->Read();
    EXPECT_EQ(LogIndexHeader::SameLog(after, before), step.same_log);
    if (logged >= 0) {
      EXPECT_EQ(LogIndexHeader::Frames(after), static_cast<uint32_t>(logged));
    }
    before = after;
  }
  EXPECT_EQ(LogIndexHeader::Frames(before), static_cast<uint32_t>(logged));
}

TEST_F(LogIndexHeaderTest, NoneOutsideWalMode) {
  sqlite3_close(other_);
  other_ = nullptr;
  Exec(writer_, "pragma journal_mode=delete");
  EXPECT_FALSE(LogIndexHeader::Of(writer_));
  EXPECT_FALSE(std::filesystem::exists(path_ + "-shm"));
}

}  // namespace
}  // namespace zelvo
