// The combined log format lines of the access log.
#include "server/access_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace zelvo {
namespace {

class AccessLogTest : public ::testing::Test {
 protected:
  // Fixed zone, so the timestamp is known.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_tz_) setenv("TZ", saved_tz_->c_str(), 1); else unsetenv("TZ");
    tzset();
  }

  static HttpRequest Get(std::string target) {
    HttpRequest request(http::verb::get, target, 11);
    request.set(http::field::referer, "http://127.0.0.1:8080/");
    request.set(http::field::user_agent, "Mozilla/4.0 (compatible; MSIE 6.0)");
    request.set(http::field::cookie, "useridt=oker");
    return request;
  }

  static constexpr std::time_t kTime = 1709683199;  // 2024-03-06 07:59:59 in Shanghai
  std::optional<std::string> saved_tz_;
};

TEST_F(AccessLogTest, WritesTheCombinedFormat) {
  const HttpRequest request = Get("/class.asp?typeid=%B6%AF%D7%F7&page=2");
  EXPECT_EQ(CombinedLogLine("10.0.0.7", kTime, &request, 200, 5120),
            "10.0.0.7 - - [06/Mar/2024:07:59:59 +0800] \"GET /class.asp?typeid=%B6%AF%D7%F7&page=2 "
            "HTTP/1.1\" 200 5120 \"http://127.0.0.1:8080/\" \"Mozilla/4.0 (compatible; MSIE 6.0)\"");
}

TEST_F(AccessLogTest, DashesForWhatIsMissing) {
  HttpRequest request(http::verb::head, "/", 10);
  EXPECT_EQ(CombinedLogLine("127.0.0.1", kTime, &request, 304, 0),
            "127.0.0.1 - - [06/Mar/2024:07:59:59 +0800] \"HEAD / HTTP/1.0\" 304 - \"-\" \"-\"");
  EXPECT_EQ(CombinedLogLine("127.0.0.1", kTime, nullptr, 400, 91),
            "127.0.0.1 - - [06/Mar/2024:07:59:59 +0800] \"-\" 400 91 \"-\" \"-\"");
}

TEST_F(AccessLogTest, EscapesQuotesAndControlBytesSoNoLineCanBeForged) {
  HttpRequest request = Get("/a.gif");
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
  const auto file = std::filesystem::temp_directory_path() /
                    ("zelvo-access-" + std::to_string(getpid()) + ".log");
  std::ofstream(file) << "earlier line\n";
  {
    AccessLog log(file);
    const HttpRequest request = Get("/help.htm");
    log.Record("127.0.0.1", &request, 200, 10);
    log.Record("127.0.0.1", nullptr, 400, 0);
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_TRUE(std::regex_match(text.str(), std::regex("earlier line\n"
                                                      "127\\.0\\.0\\.1 .*\"GET /help\\.htm HTTP/1\\.1\" 200 10 .*\n"
                                                      "127\\.0\\.0\\.1 .*\"-\" 400 - .*\n")))
      << text.str();
}

TEST_F(AccessLogTest, AFileThatCannotBeOpenedIsAnError) {
  EXPECT_THROW(AccessLog("/nonexistent-folder/access.log"), std::system_error);
}

}  // namespace
}  // namespace zelvo
