// The background copy of a catalogue's write-ahead log into the file: a
// copy is started once the log has grown by a step, or at once when asked.
#include "platform/background_checkpoint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/database_file.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// A catalogue file with a log of `rows` pages or so that nothing copied back:
// its connection stays open, so that the log stays beside the file.
class LoggedFile {
 public:
  LoggedFile(const fs::path& file, int rows) {
    sqlite3_open(file.c_str(), &db_);
    const std::string fill =
        "pragma journal_mode=wal; pragma wal_autocheckpoint=0; create table t(x blob);"
        "pragma wal_checkpoint(truncate);";
    sqlite3_exec(db_, fill.c_str(), nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
      sqlite3_exec(db_, "insert into t values (zeroblob(4000))", nullptr, nullptr, nullptr);
    }
  }
  ~LoggedFile() { sqlite3_close(db_); }

 private:
  sqlite3* db_ = nullptr;
};

TEST(BackgroundCheckpointTest, ALogShorterThanTheStepIsCopiedOnlyWhenAskedFor) {
  const fs::path folder = fs::temp_directory_path() / ("zelvo-bc-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "catalogue.db";
  {
    constexpr int kRows = 40;
    static_assert(kRows < BackgroundCheckpoint::kFramesBetween);
    LoggedFile logged(file, kRows);
    const uintmax_t before = fs::file_size(file);
    const std::optional<FileIdentity> identity = FileIdentity::Of(file.string());
    ASSERT_TRUE(identity);

    BackgroundCheckpoint copies(file.string());
    copies.Committed(*identity, kRows);
    copies.Drain();
    EXPECT_EQ(fs::file_size(file), before) << "a log shorter than the step was copied";

    copies.CopyNow(*identity, kRows);
    copies.Drain();
    EXPECT_GE(fs::file_size(file), before + kRows * 4000u) << "the log asked for was not copied";
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zelvo
