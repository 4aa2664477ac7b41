// The error log's line: its time stamp, and the password hidden only where
// it stands as a value.
#include "host/error_log.h"

#include <gtest/gtest.h>

#include "platform/password_mask.h"

namespace zelvo {
namespace {

TEST(ErrorLogTest, StampIsShortDateBlankLongTimeAlsoAtMidnight) {
  struct Case {
    Date when;
    const char* stamp;
  } cases[] = {
      {{2024, 3, 5, 0, 0, 0}, "2024-3-5 0:00:00"},
      {{2024, 12, 31, 23, 59, 59}, "2024-12-31 23:59:59"},
      {{2025, 1, 1, 9, 7, 0}, "2025-1-1 9:07:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogLine(c.when, "\\allmovie.asp, todays: x"),
              std::string(c.stamp) + "    \\allmovie.asp, todays: x\r\n");
  }
}

TEST(ErrorLogTest, LineMasksTheInstalledPassword) {
  SetLogSecret("e");
  EXPECT_EQ(LogLine({2024, 3, 5, 0, 0, 0}, "\\default.asp, gettipnum1: pwd=e;database=x"),
            "2024-3-5 0:00:00    \\default.asp, gettipnum1: pwd=***;database=x\r\n");
  SetLogSecret("");
}

TEST(PasswordMaskTest, HidesThePasswordOnlyWhereItIsAValue) {
  constexpr const char* kConn = "driver={sql server};server=db;uid=sa;pwd=";
  struct Case {
    const char* password;
    std::string text;
    std::string masked;
  } cases[] = {
      // A one-letter password: the letters of the message stay.
      {"e", "\\default.asp, gettipnum1: no such table: learning",
       "\\default.asp, gettipnum1: no such table: learning"},
      {"e", std::string(kConn) + "e;database=movies;", std::string(kConn) + "***;database=movies;"},
      {"e", "Login failed: password 'e' is wrong", "Login failed: password '***' is wrong"},
      // A password that is a word of the messages.
      {"learning", "\\movie.asp, AspClassInit: [SQLite] no such table: learning",
       "\\movie.asp, AspClassInit: [SQLite] no such table: learning"},
      {"learning", std::string(kConn) + "learning;database=learning;",
       std::string(kConn) + "***;database=learning;"},
      {"learning", "connect(\"learning\") refused for uid=sa",
       "connect(\"***\") refused for uid=sa"},
      // Any value of the field is hidden, in any case and with blanks, braced
      // (with its "}}" and ";" inside) or bare at the end of the text.
      {"learning", "PWD = {le;ar}}ning}; uid=sa", "PWD = ***; uid=sa"},
      {"learning", "Password=other-secret", "Password=***"},
      {"", "uid=sa;pwd=;database=x", "uid=sa;pwd=;database=x"},
      // A password holding a blank stands whole after its key.
      {"two words", "uid=sa;pwd=two words;database=x", "uid=sa;pwd=***;database=x"},
      // Keys that merely end in "pwd" are not the field.
      {"e", "oldpwd=e newpassword=e", "oldpwd=e newpassword=e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MaskPassword(c.text, c.password), c.masked);
  }
}

}  // namespace
}  // namespace zelvo
