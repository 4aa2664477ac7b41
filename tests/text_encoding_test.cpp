// GBK conversion of the response and of request values, and the request's
// combined lookup.
#include <gtest/gtest.h>

#include "dispatch/request_binding.h"
#include "platform/request.h"
#include "values/gbk.h"

namespace zelvo {
namespace {

TEST(GbkTest, EncodesDecodesAndReferencesWhatItCannotHold) {
  EXPECT_EQ(EncodeGbk("首页"), "\xCA\xD7\xD2\xB3");
  EXPECT_EQ(DecodeGbk("\xCA\xD7\xD2\xB3"), "首页");
  EXPECT_EQ(EncodeGbk("a😀b"), "a&#128512;b");
  EXPECT_EQ(EncodeGbk("\xE2\x80\xA6"), "\xA1\xAD");  // the ellipsis
  // Three-byte characters that are not two bytes in GBK: one byte, none.
  EXPECT_EQ(EncodeGbk("中€文"), "\xD6\xD0\x80\xCE\xC4");
  EXPECT_EQ(EncodeGbk("中한文"), "\xD6\xD0&#54620;\xCE\xC4");
  // A run of Chinese broken by a character cut short, and taken up again.
  EXPECT_EQ(EncodeGbk("中文中文\xE4\xB8x中文"),
            "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4&#65533;&#65533;x\xD6\xD0\xCE\xC4");
  EXPECT_EQ(PercentEncodeGbk("动作 A-1"), "%B6%AF%D7%F7%20A%2D1");
  EXPECT_EQ(PercentDecodeGbk("%B6%AF%D7%F7+A%zz", true), "动作 A%zz");
  EXPECT_EQ(HtmlEncode(R"(<b a="1">&)"), "&lt;b a=&quot;1&quot;&gt;&amp;");
}

// Runs of ASCII are copied many bytes at a time: a character at any place
// of a long run, and a character cut short at the end, still convert.
TEST(GbkTest, CharactersAnywhereInLongRunsOfAscii) {
  for (size_t before = 0; before <= 34; ++before) {
    for (size_t after : {0, 1, 7, 8, 15, 16, 17}) {
      SCOPED_TRACE(std::to_string(before) + " " + std::to_string(after));
      const std::string a(before, 'a'), b(after, 'b');
      EXPECT_EQ(EncodeGbk(a + "首" + b + "页"), a + "\xCA\xD7" + b + "\xD2\xB3");
      EXPECT_EQ(EncodeGbk(a + "\xE9\xA6"), a + "&#65533;&#65533;");
    }
  }
}

// Chinese comes in runs, converted two characters at a time: a run of any
// length, broken at any place by a character that is not two bytes in GBK,
// converts as its characters do one by one.
TEST(GbkTest, RunsOfChineseOfAnyLengthBrokenAnywhere) {
  const std::string chinese[] = {"中", "文", "首", "页"};
  for (size_t length = 1; length <= 12; ++length) {
    for (size_t broken = 0; broken <= length; ++broken) {  // at length: not broken
      for (const std::string other : {"€", "한", "x"}) {
        std::string text, expected;
        for (size_t i = 0; i < length; ++i) {
          const std::string& c = i == broken ? other : chinese[i % 4];
          text += c;
          expected += EncodeGbk(c);
        }
        SCOPED_TRACE(text);
        EXPECT_EQ(EncodeGbk(text), expected);
        EXPECT_EQ(EncodeGbk(text + "ab"), expected + "ab");
      }
    }
  }
}

// Bytes that are not GBK (a lone lead byte, 0xFF) keep their identity: a
// link gives them back as they came, and page text shows them unreadable.
TEST(GbkTest, StrayBytesRoundTripThroughLinksAndShowAsUnreadable) {
  struct Case {
    std::string bytes, link, page;
  } cases[] = {
      {"\xFF", "%FF", "&#65533;"},
      {"\xFF\x41", "%FFA", "&#65533;A"},
      {"x\xCA", "x%CA", "x&#65533;"},
      {"\x81 \xB6\xAF", "%81%20%B6%AF", "&#65533; \xB6\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(PercentEncodeGbk(DecodeGbk(c.bytes)), c.link);
    EXPECT_EQ(PercentEncodeGbk(PercentDecodeGbk(c.link, true)), c.link);
    EXPECT_EQ(EncodeGbk(DecodeGbk(c.bytes)), c.page);
  }
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(PercentDecodeGbk(PercentEncodeGbk(DecodeGbk(byte)), false), DecodeGbk(byte)) << b;
  }
}

TEST(RequestTest, CombinedLookupOrderAndRepeatedNames) {
  Request request({{"id", "1"}, {"k", "a"}, {"K", "b"}}, {{"id", "2"}, {"form", "f"}},
                  {{"id", "3"}, {"useridt", "oker"}}, {{"HTTP_REFERER", "http://x/"}});
  EXPECT_EQ(request.Item("ID").text(), "1");
  EXPECT_EQ(request.Item("form").text(), "f");
  EXPECT_EQ(request.Item("useridt").text(), "oker");
  EXPECT_EQ(request.Item("http_referer").text(), "http://x/");
  EXPECT_EQ(request.Item("k").text(), "a, b");
  EXPECT_TRUE(request.Item("absent").is_empty());
  EXPECT_TRUE(request.Cookies("id8").is_empty());
}

TEST(RequestTest, QueryAndCookiesAreReadAsGbk) {
  const auto query = ParseUrlEncoded("typeid=%B6%AF%D7%F7&page=2&empty=&flag");
  ASSERT_EQ(query.size(), 4u);
  EXPECT_EQ(query[0].second, "动作");
  EXPECT_EQ(query[2].second, "");
  EXPECT_EQ(query[3].first, "flag");
  const auto cookies = ParseCookieHeader("useridt=oker; id8=%D6%D0; x=\"q\"");
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies[1].second, "中");
  EXPECT_EQ(cookies[2].second, "q");
}

}  // namespace
}  // namespace zelvo
