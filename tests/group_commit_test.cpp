// Group commit on a small SQLite file: many writers in few transactions,
// the write lock held by another program, a full disk, a statement the
// database refuses, and the write-ahead log kept under its limit.
#include "platform/group_commit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/catalogue_failures.h"
#include "platform/database.h"
#include "tests/support/process_locks.h"
#include "values/failure.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another program's connection to the file.
class Other {
 public:
  explicit Other(const fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~Other() { sqlite3_close(db_); }
  int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  int64_t Number(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    const int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

class GroupCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("zelvo-gc-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Make(folder_);
  }
  void TearDown() override {
    if (!mount_.empty()) ::umount(mount_.c_str());
    fs::remove_all(folder_);
  }

  void Make(const fs::path& folder) {
    file_ = folder / "catalogue.db";
    Other db(file_);
    ASSERT_EQ(db.Exec("pragma journal_mode=wal; create table learning(articleid integer primary key, "
                      "hits integer, content text); insert into learning values (1, 0, ''), (2, 0, '');"
                      "create table comeform(id integer primary key, comeform text, userid text);"),
              SQLITE_OK);
  }

  std::unique_ptr<DatabaseHandle> Open() {
    return OpenDatabase(Backend::kSqlite, "driver={sql server};server=;uid=;pwd=;database=" +
                                              file_.string() + ";");
  }

  // Views by `threads` threads of `each` writes each, every one on a handle
  // of its own as a page would; the writes that came back kept.
  int Views(int threads, int each) {
    std::atomic<int> kept = 0;
    std::vector<std::thread> pages;
    for (int t = 0; t < threads; ++t) {
      pages.emplace_back([&] {
        auto handle = Open();
        for (int i = 0; i < each; ++i) {
          handle->Run("update learning set hits=hits+1 where articleID=1", {});
        }
      });
    }
    for (auto& t : pages) t.join();
    return kept;
  }

  int64_t Hits() { return Other(file_).Number("select hits from learning where articleid=1"); }

  fs::path folder_, file_, mount_;
};

TEST_F(GroupCommitTest, ConcurrentWritesAreEachCommittedBeforeTheyReturn) {
  GroupCommitService service({});
  std::atomic<int> stale = 0;
  std::vector<std::thread> pages;
  for (int t = 0; t < 16; ++t) {
    pages.emplace_back([&] {
      auto handle = Open();
      for (int i = 0; i < 50; ++i) {
        const int64_t before =
            handle->Run("select hits from learning where articleid=2", {}).rows[0][0].integer_value();
        handle->Run("update learning set hits=hits+1 where articleID=2", {});
        // What the page reads next includes its own write.
        const int64_t after =
            handle->Run("select hits from learning where articleid=2", {}).rows[0][0].integer_value();
        stale += after <= before;
      }
      handle->Run("insert into comeform (comeform, userid) values (?, ?)",
                  {Variant("http://a.example/"), Variant("u")});
    });
  }
  for (auto& t : pages) t.join();
  EXPECT_EQ(stale, 0);
  Other db(file_);
  EXPECT_EQ(db.Number("select hits from learning where articleid=2"), 800);
  EXPECT_EQ(db.Number("select count(*) from comeform where userid='u'"), 16);
}

// The pages read the log index's header from SQLite's own mapping. A
// descriptor of the "-shm" file opened and closed beside SQLite's would drop
// every lock this process holds on it, among them the one that tells other
// programs the index is in use (byte 128), and another program opening the
// catalogue would then set the index up again under the server.
TEST_F(GroupCommitTest, TheLogIndexStaysLockedByThisProcess) {
  GroupCommitService service(GroupCommitOptions{});
  auto handle = Open();
  for (int i = 0; i < 3; ++i) handle->Run("update learning set hits=hits+1 where articleID=1", {});
  handle->Run("select hits from learning where articleid=1", {});
  EXPECT_TRUE(ProcessLocksByte(file_.string() + "-shm", 128));
  EXPECT_EQ(Hits(), 3);
}

// A statement the database refuses once it is sent is counted as a failed
// statement when the page waits for it (the page went on after sending it);
// one it refuses as it is prepared fails at once.
TEST_F(GroupCommitTest, ARefusedStatementFailsAloneAndTheOthersAreWritten) {
  GroupCommitService service({});
  auto handle = Open();
  const uint64_t failed = CatalogueFailures(CatalogueFailure::kQuery);
  testing::internal::CaptureStderr();
  handle->Run("insert into comeform (id, comeform) values (1, 'a'), (1, 'b')", {});
  handle->AwaitWrites();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(CatalogueFailures(CatalogueFailure::kQuery), failed + 1);
  EXPECT_THROW(handle->Run("update nosuchtable set x=1", {}), Failure);
  handle->Run("update learning set hits=hits+1 where articleID=1", {});
  handle->AwaitWrites();
  EXPECT_EQ(Hits(), 1);
  EXPECT_EQ(Other(file_).Number("select count(*) from comeform"), 0);
}

// A page's write is committed while the page reads what the write leaves as
// it was. A read of what it changes waits for the commit, and so does the
// page's end.
TEST_F(GroupCommitTest, APageReadsOtherTablesWhileItsWriteIsCommitted) {
  GroupCommitService service({.busy_timeout = 20s});
  Other locker(file_);
  auto handle = Open();
  handle->ShareReads();  // as a page's connection does
  const auto held_up = [&](const std::function<void()>& step) {
    ASSERT_EQ(locker.Exec("begin immediate"), SQLITE_OK);
    handle->Run("insert into comeform (comeform, userid) values ('x', 'u')", {});
    // The writer waits for the lock meanwhile.
    EXPECT_EQ(handle->Run("select hits from learning where articleid=1", {}).rows.size(), 1u);
    std::atomic<bool> done = false;
    std::thread page([&] {
      step();
      done = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(done) << "went on before the write was committed";
    ASSERT_EQ(locker.Exec("commit"), SQLITE_OK);
    page.join();
  };
  int64_t seen = -1;
  held_up([&] { seen = handle->Run("select count(*) from comeform", {}).rows[0][0].integer_value(); });
  EXPECT_EQ(seen, 1);
  held_up([&] { handle->AwaitWrites(); });
  EXPECT_EQ(Other(file_).Number("select count(*) from comeform"), 2);
}

// A page's shared read goes on past its write to another table: what it
// reads of the first table is of one state throughout. A read of what the
// write changes waits for it and begins the shared read anew, after it.
TEST_F(GroupCommitTest, ASharedReadGoesOnPastAWriteOfAnotherTable) {
  GroupCommitService service({});
  Other other(file_);
  auto handle = Open();
  handle->ShareReads();  // as a page's connection does
  const auto hits = [&] {
    return handle->Run("select hits from learning where articleid=1", {}).rows[0][0].integer_value();
  };
  EXPECT_EQ(hits(), 0);
  ASSERT_EQ(other.Exec("update learning set hits=5 where articleid=1"), SQLITE_OK);
  handle->Run("insert into comeform (comeform, userid) values ('x', 'u')", {});
  EXPECT_EQ(hits(), 0) << "the write ended the shared read";
  EXPECT_EQ(handle->Run("select count(*) from comeform", {}).rows[0][0].integer_value(), 1);
  EXPECT_EQ(hits(), 5);
  handle->EndSharedReads();
}

// Another program holds the write lock: writes wait one busy time-out at
// most, then are kept and the callers go on at once; when the lock goes,
// every kept write is written, and the delay and its end are reported.
TEST_F(GroupCommitTest, WritesUnderAHeldLockAreKeptAndWrittenLater) {
  GroupCommitService service({.busy_timeout = 200ms});
  Other locker(file_);
  ASSERT_EQ(locker.Exec("begin exclusive"), SQLITE_OK);
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  Views(8, 25);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 5s) << "writers sat in the busy wait";
  EXPECT_EQ(service.kept(), 200u);
  ASSERT_EQ(locker.Exec("commit"), SQLITE_OK);
  for (int i = 0; i < 100 && service.kept() > 0; ++i) std::this_thread::sleep_for(50ms);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(service.kept(), 0u);
  EXPECT_EQ(Hits(), 200);
  EXPECT_NE(err.find("are delayed: database is locked"), std::string::npos) << err;
  EXPECT_NE(err.find("resumed after"), std::string::npos) << err;
}

TEST_F(GroupCommitTest, WhatCannotBeWrittenByTheEndIsReportedLost) {
  Other locker(file_);
  testing::internal::CaptureStderr();
  {
    GroupCommitService service({.busy_timeout = 50ms, .stop_deadline = 300ms});
    ASSERT_EQ(locker.Exec("begin exclusive"), SQLITE_OK);
    Views(2, 3);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  locker.Exec("commit");
  EXPECT_NE(err.find("6 catalogue writes kept in memory could not be written"), std::string::npos)
      << err;
}

// The disk fills up: writes are kept, the failure reported; when space
// returns they are written. Needs a small file system of its own (tmpfs).
TEST_F(GroupCommitTest, WritesOnAFullDiskAreKeptUntilSpaceReturns) {
  const fs::path mount = folder_ / "small";
  fs::create_directories(mount);
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=512k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  }
  mount_ = mount;
  Make(mount);
  {
    GroupCommitService service({.busy_timeout = 100ms});
    auto handle = Open();
    handle->Run("update learning set hits=hits+1 where articleID=1", {});
    handle->AwaitWrites();  // in before the disk fills
    // Fill what is left of the disk.
    const fs::path filler = mount / "filler";
    {
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'x');
      while (out.write(block.data(), block.size())) {
      }
    }
    testing::internal::CaptureStderr();
    // Rows large enough that the log must grow.
    for (int i = 0; i < 20; ++i) {
      handle->Run("update learning set hits=hits+1, content=? where articleID=1",
                  {Variant(std::string(8000 + i, 'c'))});
    }
    EXPECT_GT(service.kept(), 0u);
    fs::remove(filler);
    for (int i = 0; i < 100 && service.kept() > 0; ++i) std::this_thread::sleep_for(50ms);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(service.kept(), 0u);
    EXPECT_NE(err.find("disk is full"), std::string::npos) << err;
  }
  EXPECT_EQ(Hits(), 21);
}

// Sustained writes beside readers that are never all idle: the log is
// checkpointed and truncated before it reaches its limit, and once writing
// pauses it is emptied.
TEST_F(GroupCommitTest, TheLogStaysUnderItsLimit) {
  constexpr int64_t kLimit = 256 * 1024;
  GroupCommitService service({.wal_limit_bytes = kLimit});
  std::atomic<bool> done = false;
  std::atomic<int64_t> largest = 0;
  std::vector<std::thread> threads;
  for (int r = 0; r < 4; ++r) {
    threads.emplace_back([&] {
      auto handle = Open();
      while (!done) handle->Run("select count(*), sum(length(content)) from learning", {});
    });
  }
  threads.emplace_back([&] {
    while (!done) {
      struct stat info {};
      if (::stat((file_.string() + "-wal").c_str(), &info) == 0) {
        largest = std::max<int64_t>(largest, info.st_size);
      }
      std::this_thread::sleep_for(1ms);
    }
  });
  {
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
      writers.emplace_back([&, w] {
        auto handle = Open();
        for (int i = 0; i < 150; ++i) {
          handle->Run("insert into comeform (comeform, userid) values (?, ?)",
                      {Variant(std::string(1500, 'r')), Variant(int64_t{w})});
        }
      });
    }
    for (auto& t : writers) t.join();
  }
  std::this_thread::sleep_for(1s);
  done = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(Other(file_).Number("select count(*) from comeform"), 1200);
  EXPECT_LT(largest, kLimit);
  std::error_code missing;  // the last connection to close removes it
  const uintmax_t idle_size = fs::file_size(file_.string() + "-wal", missing);
  EXPECT_TRUE(missing || idle_size == 0) << "the log was not emptied when idle: " << idle_size;
}

// Past half its limit the log is begun again from its start, and keeps the
// size it reached: its blocks are written over, not freed at each beginning
// and taken anew as it grows again (which made the next commit wait some
// 30 ms for the disk). The copies on the background thread, each a thousand
// pages, do not stop it from beginning again until the limit.
TEST_F(GroupCommitTest, TheLogIsBegunAgainInPlaceAtHalfItsLimit) {
  constexpr int64_t kLimit = 16 << 20;
  GroupCommitService service({.wal_limit_bytes = kLimit});
  const std::string wal = file_.string() + "-wal";
  auto handle = Open();
  int64_t largest = 0;
  bool cut_back = false;
  // Some three times the log's limit, a page and more per row: the log
  // within its limit was begun again several times.
  for (int i = 0; i < 12000; ++i) {
    handle->Run("insert into comeform (comeform, userid) values (?, ?)",
                {Variant(std::string(4000, 'r')), Variant("w")});
    const int64_t size = static_cast<int64_t>(fs::file_size(wal));
    cut_back = cut_back || size < largest;
    largest = std::max(largest, size);
  }
  EXPECT_GT(largest, kLimit / 2);
  EXPECT_LT(largest, kLimit);
  EXPECT_FALSE(cut_back) << "the log was cut back while writing went on";
}

// Another program's read that stays open keeps the log from being begun
// again at half its limit. Each try waits a tenth of a second for that
// reader; the writer must not try again at every commit.
TEST_F(GroupCommitTest, AReaderThatStaysHoldsUpOneCommitNotEvery) {
  GroupCommitService service({.wal_limit_bytes = 8 << 20});
  auto handle = Open();
  const auto write = [&] {
    handle->Run("insert into comeform (comeform, userid) values (?, ?)",
                {Variant(std::string(4000, 'r')), Variant("w")});
  };
  write();
  handle->AwaitWrites();
  Other reader(file_);
  ASSERT_EQ(reader.Exec("begin"), SQLITE_OK);
  ASSERT_EQ(reader.Number("select count(*) from comeform"), 1);
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 600; ++i) write();  // past half the limit after some 400
  handle->AwaitWrites();
  const auto took = std::chrono::steady_clock::now() - began;
  // Trying at every commit past half the limit takes some 20 s.
  EXPECT_LT(took, 6s) << "commits waited for the reader again and again";
  ASSERT_EQ(reader.Exec("commit"), SQLITE_OK);
  EXPECT_EQ(Other(file_).Number("select count(*) from comeform"), 601);
}

// While writing goes on, without a pause, the log is copied back into the
// file: the file grows by the rows written long before the log reaches its
// limit or writing pauses.
TEST_F(GroupCommitTest, TheLogIsCopiedBackWhileWritingGoesOn) {
  GroupCommitService service({.wal_limit_bytes = int64_t{1} << 30});
  const uintmax_t before = fs::file_size(file_);
  std::atomic<bool> grew = false;
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      auto handle = Open();
      // About four times the log a checkpoint is started at.
      for (int i = 0; i < 1000 && !grew; ++i) {
        handle->Run("insert into comeform (comeform, userid) values (?, ?)",
                    {Variant(std::string(3000, 'r')), Variant(int64_t{w})});
        if (fs::file_size(file_) > before + (uintmax_t{1} << 20)) grew = true;
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_TRUE(grew) << "no page of the log reached the file while writing went on";
}

}  // namespace
}  // namespace zelvo
