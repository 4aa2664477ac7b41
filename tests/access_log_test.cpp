// The combined log format lines of the access log.
#include "server/access_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

// Pins the time zone of the whole process for each test and puts the earlier one back afterwards,
// so that expected lines can spell out the local time and offset.
class AccessLogTest : public ::testing::Test {
 protected:
  // Fixed zone, so the timestamp is known.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset TZ
    // stays distinct from an empty one, so TearDown knows whether to set or to unset it.
    saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "Asia/Shanghai", 1);
    // Makes the C library take up the changed TZ; not every local time conversion rereads it by
    // itself.
    tzset();
  }
  void TearDown() override {
    if (saved_tz_) setenv("TZ", saved_tz_->c_str(), 1); else unsetenv("TZ");
    tzset();
  }

  // The number 11 stands for HTTP/1.1. The cookie is here so that NeverWritesCookies has a value
  // to look for.
  static HttpRequest Get(std::string target) {
    HttpRequest request(http::verb::get, target, 11);
    request.set(http::field::referer, "http://127.0.0.1:8080/");
    request.set(http::field::user_agent, "Mozilla/4.0 (compatible; MSIE 6.0)");
    request.set(http::field::cookie, "useridt=oker");
    return request;
  }

  // In UTC this is 23:59:59 on 5 March, so a line written in UTC would differ in the day as well
  // as the hour.
  static constexpr std::time_t kTime = 1709683199;  // 2024-03-06 07:59:59 in Shanghai
  std::optional<std::string> saved_tz_;
};

TEST_F(AccessLogTest, WritesTheCombinedFormat) {
  const HttpRequest request = Get("/class.asp?typeid=%B6%AF%D7%F7&page=2");
  EXPECT_EQ(CombinedLogLine("10.0.0.7", kTime, &request, 200, 5120),
            "10.0.0.7 - - [06/Mar/2024:07:59:59 +0800] \"GET /class.asp?typeid=%B6%AF%D7%F7&page=2 "
            "HTTP/1.1\" 200 5120 \"http://127.0.0.1:8080/\" \"Mozilla/4.0 (compatible; MSIE 6.0)\"");
}

// A size of 0 is written as a dash, as in the 304 line. With a null request the request line,
// referrer and user agent become dashes, while the status and the 91 bytes stay.
TEST_F(AccessLogTest, DashesForWhatIsMissing) {
  HttpRequest request(http::verb::head, "/", 10);
  EXPECT_EQ(CombinedLogLine("127.0.0.1", kTime, &request, 304, 0),
            "127.0.0.1 - - [06/Mar/2024:07:59:59 +0800] \"HEAD / HTTP/1.0\" 304 - \"-\" \"-\"");
  EXPECT_EQ(CombinedLogLine("127.0.0.1", kTime, nullptr, 400, 91),
            "127.0.0.1 - - [06/Mar/2024:07:59:59 +0800] \"-\" 400 91 \"-\" \"-\"");
}

TEST_F(AccessLogTest, EscapesQuotesAndControlBytesSoNoLineCanBeForged) {
  HttpRequest request = Get("/a.gif");
  // The agent tries to close its own quotes and add fields. The quote and the backslash each gain
  // a backslash, while bytes 0x01 and 0xB6 come out as \x01 and \xb6, in lower-case hex.
  request.set(http::field::user_agent, "x\" 200 1 \"\\\x01\xB6");
  const std::string line = CombinedLogLine("127.0.0.1", kTime, &request, 200, 1);
  EXPECT_NE(line.find("\"x\\\" 200 1 \\\"\\\\\\x01\\xb6\""), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(AccessLogTest, NeverWritesCookies) {
  const HttpRequest request = Get("/search.asp");
  EXPECT_EQ(CombinedLogLine("127.0.0.1", kTime, &request, 200, 1).find("oker"), std::string::npos);
}

TEST_F(AccessLogTest, AppendsOneLinePerRecordToItsFile) {
  // The process id keeps test processes running at the same time off each other's file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("zelvo-access-" + std::to_string(getpid()) + ".log");
  // This line must survive, which shows that the log appends and does not truncate.
  std::ofstream(file) << "earlier line\n";
  {
    // The scope destroys the log before the file is read back.
    AccessLog log(file);
    const HttpRequest request = Get("/help.htm");
    log.Record("127.0.0.1", &request, 200, 10);
    log.Record("127.0.0.1", nullptr, 400, 0);
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  // regex_match must cover the whole text, so an extra line fails the test. The dot does not match
  // a newline, so each ".*" stays within its own line.
  EXPECT_TRUE(std::regex_match(text.str(), std::regex("earlier line\n"
                                                      "127\\.0\\.0\\.1 .*\"GET /help\\.htm HTTP/1\\.1\" 200 10 .*\n"
                                                      "127\\.0\\.0\\.1 .*\"-\" 400 - .*\n")))
      << text.str();
}

TEST_F(AccessLogTest, RequestTimeAndTheJsonForm) {
  using namespace std::chrono_literals;
  HttpRequest request = Get("/search.asp?keyword=%B6");
  request.set(http::field::user_agent, "x\"\n\xB6\xAF");
  const AccessRecord record = AccessRecord::Of("10.0.0.7", kTime, &request, 200, 51);
  // Cutting off the length of the plain line leaves only what the duration adds. The 1234567
  // microseconds are cut to milliseconds, giving 1.234, where rounding would give 1.235.
  EXPECT_EQ(CombinedLogLine(record, 1234567us).substr(CombinedLogLine(record).size()), " 1.234");
  EXPECT_EQ(JsonLogLine(record, 3ms),
            R"({"time":"2024-03-06T07:59:59+08:00","remote_addr":"10.0.0.7",)"
            R"("request":"GET /search.asp?keyword=%B6 HTTP/1.1","status":200,"body_bytes_sent":51,)"
            R"("http_referer":"http://127.0.0.1:8080/","http_user_agent":"x\"\n\ufffd\ufffd",)"
            R"("request_time":0.003})");
  // JSON has its own null, so no dash stands in for the missing request.
  EXPECT_NE(JsonLogLine(AccessRecord::Of("1.2.3.4", kTime, nullptr, 400, 0), 0ms)
                .find(R"("request":null)"),
            std::string::npos);
}

TEST_F(AccessLogTest, ReopenFollowsTheFileAfterRotationAndKeepsTheOldOneOnFailure) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zelvo-access-reopen-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "access.log";
  {
    AccessLog log(file);
    log.Record("127.0.0.1", nullptr, 400, 0);
    // Renaming moves the name and not the open file, so the log goes on writing to access.log.1
    // until Reopen.
    std::filesystem::rename(file, dir / "access.log.1");
    log.Record("127.0.0.1", nullptr, 401, 0);  // still the moved file
    // The second argument selects the JSON form: status 402 is expected as a JSON field below.
    log.Reopen(file, true);
    log.Record("127.0.0.1", nullptr, 402, 0);
    // The folder does not exist, so the open fails. The 403 record must then still reach the
    // current file, and still as JSON, although this call asked for the other form.
    EXPECT_THROW(log.Reopen(dir / "no-folder" / "x.log", false), std::system_error);
    log.Record("127.0.0.1", nullptr, 403, 0);
  }
  auto slurp = [](const std::filesystem::path& f) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string rotated = slurp(dir / "access.log.1"), current = slurp(file);
  std::filesystem::remove_all(dir);
  EXPECT_NE(rotated.find(" 401 "), std::string::npos) << rotated;
  EXPECT_EQ(rotated.find("402"), std::string::npos) << rotated;
  // Exactly two lines, 402 then 403, so nothing written before the reopen may appear here.
  EXPECT_TRUE(std::regex_match(current, std::regex(R"(\{.*"status":402.*\}\n\{.*"status":403.*\}\n)")))
      << current;
}

// Threads recording at once, with the file rotated and reopened meanwhile:
// every line lands whole, once, in one of the two files.
TEST_F(AccessLogTest, LinesOfManyThreadsArriveWholeAndOnceAcrossAReopen) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zelvo-access-threads-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "access.log";
  constexpr int kThreads = 8, kLines = 2000;
  {
    AccessLog log(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kLines; ++i) {
          const HttpRequest request = Get("/t" + std::to_string(t) + "/" + std::to_string(i));
          log.Record("127.0.0.1", &request, 200, 1);
        }
      });
    }
    // Gives the threads time to write some lines before the rename. The result does not depend on
    // it, since the checks add up both files.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::filesystem::rename(file, dir / "access.log.1");
    log.Reopen(file, false);
    // The threads hold a reference to log, so they must end before the scope destroys it.
    for (auto& thread : threads) thread.join();
  }
  // Captures the target, which is unique to each thread and step. The 0.000 is the request time of
  // a record made without a duration.
  const std::regex whole(
      R"(127\.0\.0\.1 - - \[.*\] "GET (/t\d+/\d+) HTTP/1\.1" 200 1 ".*" ".*" 0\.000)");
  std::set<std::string> seen;
  size_t lines = 0;
  for (const char* name : {"access.log.1", "access.log"}) {
    std::ifstream in(dir / name);
    for (std::string line; std::getline(in, line); ++lines) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
      seen.insert(match[1]);
    }
  }
  std::filesystem::remove_all(dir);
  // 8 threads of 2000 lines make 16000. A lost line lowers both numbers, a doubled one raises only
  // the line count, and a torn one already fails the match above.
  EXPECT_EQ(lines, size_t{kThreads * kLines});
  EXPECT_EQ(seen.size(), size_t{kThreads * kLines});
}

TEST_F(AccessLogTest, AFileThatCannotBeOpenedIsAnError) {
  EXPECT_THROW(AccessLog("/nonexistent-folder/access.log"), std::system_error);
}

}  // namespace
}  // namespace zelvo
