// Reading database files through one map per process, in place or copied:
// what is read is the file as it stands now, whoever changed it; no
// connection's close drops another's locks; a file moved in under the name
// is read as itself.
#include "platform/shared_file_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_locks.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// The first byte of the range SQLite's read lock on a database file takes.
constexpr long kSharedLockByte = 0x40000000 + 2;

class SharedFileMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSharedFileMaps();
    std::string pattern = (fs::temp_directory_path() / "zelvo-map-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static sqlite3* Open(const fs::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    return db;
  }
  static std::string Text(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string text = "(no row)";
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return text;
  }
  static void Exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  // A database whose one row reads `value`.
  void MakeDatabase(const fs::path& file, const std::string& value, const char* journal) {
    sqlite3* db = Open(file);
    Exec(db, std::string("pragma journal_mode=") + journal);
    Exec(db, "create table t (v text)");
    Exec(db, "insert into t values ('" + value + "')");
    sqlite3_close(db);
  }

  fs::path dir_;
};

// A file of the default VFS opened as SQLite opens a database file.
class DatabaseFile {
 public:
  explicit DatabaseFile(const fs::path& path)
      : vfs_(sqlite3_vfs_find(nullptr)),
        name_(sqlite3_create_filename(path.c_str(), "", "", 0, nullptr)),
        storage_(vfs_->szOsFile / sizeof(std::max_align_t) + 1),
        file_(reinterpret_cast<sqlite3_file*>(storage_.data())) {
    int flags = 0;
    EXPECT_EQ(vfs_->xOpen(vfs_, name_, file_, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags),
              SQLITE_OK);
  }
  ~DatabaseFile() {
    if (file_->pMethods) file_->pMethods->xClose(file_);
    sqlite3_free_filename(name_);
  }

  // SQLite's result code and the bytes read (what a short read leaves: zeros).
  std::pair<int, std::string> Read(sqlite3_int64 offset, int amount) {
    std::string bytes(amount, '?');
    const int rc = file_->pMethods->xRead(file_, bytes.data(), amount, offset);
    return {rc, bytes};
  }
  // The bytes read in place, or "(not mapped)".
  std::string Fetch(sqlite3_int64 offset, int amount) {
    void* page = nullptr;
    EXPECT_EQ(file_->pMethods->xFetch(file_, offset, amount, &page), SQLITE_OK);
    if (!page) return "(not mapped)";
    std::string bytes(static_cast<const char*>(page), amount);
    file_->pMethods->xUnfetch(file_, offset, page);
    return bytes;
  }
  void SetMapLimit(sqlite3_int64 limit) {
    EXPECT_EQ(file_->pMethods->xFileControl(file_, SQLITE_FCNTL_MMAP_SIZE, &limit), SQLITE_OK);
  }
  int Lock(int level) { return file_->pMethods->xLock(file_, level); }
  int Unlock(int level) { return file_->pMethods->xUnlock(file_, level); }

 private:
  sqlite3_vfs* vfs_;
  sqlite3_filename name_;
  std::vector<std::max_align_t> storage_;
  sqlite3_file* file_;
};

TEST_F(SharedFileMapTest, ReadsTheFileAsAnotherProgramLeftIt) {
  const fs::path path = dir_ / "pages";
  const int other = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  const std::string a(4096, 'a'), b(4096, 'b'), c(4096, 'c'), zeros(4096, '\0');
  ASSERT_EQ(pwrite(other, a.data(), a.size(), 0), 4096);
  DatabaseFile file(path);
  EXPECT_EQ(file.Read(0, 4096), std::make_pair(SQLITE_OK, a));

  // Changed in place, and made longer than it was when it was opened.
  ASSERT_EQ(pwrite(other, b.data(), b.size(), 0), 4096);
  ASSERT_EQ(pwrite(other, c.data(), c.size(), 4096), 4096);
  EXPECT_EQ(file.Read(0, 4096), std::make_pair(SQLITE_OK, b));
  EXPECT_EQ(file.Read(4096, 4096), std::make_pair(SQLITE_OK, c));
  EXPECT_EQ(file.Read(8192, 4096), std::make_pair(SQLITE_IOERR_SHORT_READ, zeros));

  // Cut short: from the next read lock on, read as it now is, not past its
  // end through the map (which would fault).
  ASSERT_EQ(ftruncate(other, 4096), 0);
  ASSERT_EQ(file.Lock(SQLITE_LOCK_SHARED), SQLITE_OK);
  EXPECT_EQ(file.Read(4096, 4096), std::make_pair(SQLITE_IOERR_SHORT_READ, zeros));
  EXPECT_EQ(file.Read(0, 4096), std::make_pair(SQLITE_OK, b));
  EXPECT_EQ(file.Unlock(SQLITE_LOCK_NONE), SQLITE_OK);
  close(other);
}

// Connections that come and go beside one that stays (a health check's,
// say) neither drop its locks nor leave descriptors behind.
// In place only as far as the connection's mmap_size and the file reach.
TEST_F(SharedFileMapTest, PagesAreReadInPlaceWithinTheLimitAndTheFile) {
  const fs::path path = dir_ / "pages";
  const int other = open(path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  const std::string a(4096, 'a'), b(4096, 'b');
  ASSERT_EQ(pwrite(other, a.data(), a.size(), 0), 4096);
  ASSERT_EQ(pwrite(other, b.data(), b.size(), 4096), 4096);
  DatabaseFile file(path);
  EXPECT_EQ(file.Fetch(0, 4096), "(not mapped)");  // mmap_size 0
  file.SetMapLimit(4096);
  EXPECT_EQ(file.Fetch(0, 4096), a);
  EXPECT_EQ(file.Fetch(4096, 4096), "(not mapped)");
  file.SetMapLimit(1 << 20);
  EXPECT_EQ(file.Fetch(4096, 4096), b);
  EXPECT_EQ(file.Fetch(8192, 4096), "(not mapped)");  // past the end
  ASSERT_EQ(pwrite(other, a.data(), a.size(), 4096), 4096);
  EXPECT_EQ(file.Fetch(4096, 4096), a);
  close(other);
}

TEST_F(SharedFileMapTest, ConnectionsComingAndGoingLeaveTheOthersLocksAndNoDescriptors) {
  const fs::path path = dir_ / "catalogue.db";
  MakeDatabase(path, "one", "wal");
  sqlite3* first = Open(path);
  EXPECT_EQ(Text(first, "select v from t"), "one");
  ASSERT_TRUE(ProcessLocksByte(path, kSharedLockByte));
  const auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  long before = 0;
  for (int i = 0; i < 20; ++i) {
    sqlite3* second = Open(path);
    EXPECT_EQ(Text(second, "select v from t"), "one");
    sqlite3_close(second);
    ASSERT_TRUE(ProcessLocksByte(path, kSharedLockByte)) << "after close " << i + 1;
    // SQLite keeps the descriptor of the first closed for the next open.
    if (i == 0) before = descriptors();
  }
  EXPECT_EQ(descriptors(), before);
  sqlite3_close(first);
}

TEST_F(SharedFileMapTest, AFileMovedInUnderTheNameIsReadAsItself) {
  const fs::path path = dir_ / "catalogue.db", fresh = dir_ / "fresh.db";
  MakeDatabase(path, "old", "delete");
  MakeDatabase(fresh, "new", "delete");
  sqlite3* before = Open(path);
  EXPECT_EQ(Text(before, "select v from t"), "old");
  fs::rename(fresh, path);
  sqlite3* after = Open(path);
  EXPECT_EQ(Text(after, "select v from t"), "new");
  EXPECT_EQ(Text(before, "select v from t"), "old");
  sqlite3_close(after);
  sqlite3_close(before);
}

}  // namespace
}  // namespace zelvo
