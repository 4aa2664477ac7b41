// The error log's own failures: the page never learns of them, standard
// error does, once for each kind.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/error_log.h"

namespace zelvo {
namespace {

TEST(ErrorLogFailureTest, AFailedWriteIsReportedOnceWithItsReason) {
  const auto dir = std::filesystem::temp_directory_path() / ("zelvo-errlog-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / kLogFileName);  // a folder where the file should be
  const std::filesystem::path before = LogDirectory();
  SetLogDirectory(dir);
  testing::internal::CaptureStderr();
  WriteLogLine("\\movie.asp, todays: first");
  WriteLogLine("\\movie.asp, todays: second");
  const std::string err = testing::internal::GetCapturedStderr();
  SetLogDirectory(before);
  std::filesystem::remove_all(dir);

  EXPECT_NE(err.find("cannot write the error log " + (dir / kLogFileName).string() +
                     ": Is a directory"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("cannot write", err.find("cannot write") + 1), std::string::npos)
      << "reported twice: " << err;
}

}  // namespace
}  // namespace zelvo
