// What collect keeps of the text and play lists a remote source sends: the
// pages write catalogue values as they stand, so nothing that could open a
// tag, end an attribute or run a script may survive.
#include <gtest/gtest.h>

#include "tools/catalogue/collect_item.h"
#include "tools/catalogue/collect_text.h"

namespace zelvo {
namespace {

// The limit counts characters, not bytes: five Chinese characters cut at 3 leave three whole ones,
// which are 9 bytes in UTF-8.
TEST(CollectTextTest, NamesBecomeOneLineOfPlainText) {
  struct Case {
    std::string html, line;
  };
  // Tags go first, together with the content of script and style, and references are decoded after
  // that. A decoded &lt;script&gt; then loses only its brackets and leaves the word "script".
  // Double quotes are dropped while apostrophes stay, control characters count as spaces, and
  // references to impossible characters such as &#xD800; are left as written.
  for (const Case& c : std::vector<Case>{
           {"无间道", "无间道"},
           {"  <b>无间</b>道\r\n终极 ", "无间道 终极"},
           {"A&amp;B &lt;script&gt; &quot;x&quot; &#39;y&#39; &#x4E2D;&#25991;",
            "A&B script x 'y' 中文"},
           {"<img src=x onerror=alert(1)>标题", "标题"},
           {"标题<script>alert('x')</script>后", "标题后"},
           {"<STYLE>p{}</STYLE>样式", "样式"},
           {"开<a href='x'", "开"},  // a tag cut short hides the rest
           {"&bogus; &#0; &#xD800; &", "&bogus; &#0; &#xD800; &"},
           {"控\x01制\x7F字符\t符", "控 制 字符 符"},
           {"\"<>\"", ""},
       }) {
    EXPECT_EQ(PlainLine(c.html, 200), c.line) << c.html;
  }
  EXPECT_EQ(PlainLine("一二三四五", 3), "一二三");
}

// Unlike a name, a description keeps its special characters in escaped form. The end of a block
// becomes one <br>, none is left at the end, and breaks do not count toward the limit: with 4,
// three characters of the first paragraph and one of the second remain.
TEST(CollectTextTest, DescriptionsKeepTheirLinesAndEscapeTheirText) {
  EXPECT_EQ(DescriptionMarkup("<p>第一段</p><p>第二段 &amp; <i>斜</i></p><br/>", 100),
            "第一段<br>第二段 &amp; 斜");
  EXPECT_EQ(DescriptionMarkup("&lt;script&gt;alert(1)&lt;/script&gt;", 100),
            "&lt;script&gt;alert(1)&lt;/script&gt;");
  EXPECT_EQ(DescriptionMarkup("<div onclick=\"x\">一</div>\"二\"", 100), "一<br>&quot;二&quot;");
  EXPECT_EQ(DescriptionMarkup("<p>一二三</p><p>四五六</p>", 4), "一二三<br>四");
  EXPECT_EQ(DescriptionMarkup("", 100), "");
}

// The smallest item that ReadItem accepts when the play fields are good. The category is given by
// name, so no class list is needed in the context and a refusal in the episode test comes from the
// play fields alone.
nlohmann::json Item(const std::string& from, const std::string& urls) {
  return {{"vod_id", 7},
          {"vod_name", "片"},
          {"type_name", "动作片"},
          {"vod_play_from", from},
          {"vod_play_url", urls}};
}

TEST(CollectItemTest, EpisodesComeFromTheChosenPlaySourceInOrder) {
  struct Case {
    std::string from, urls;
    std::vector<std::string> play_from;
    std::vector<std::string> episodes;
    std::string problem;
  };
  for (const Case& c : std::vector<Case>{
           {"m3u8", "1$http://a/1#2$http://a/2", {}, {"http://a/1", "http://a/2"}, ""},
           {"m3u8", " 1$http://a/1 ## 2$ http://a/2 #", {}, {"http://a/1", "http://a/2"}, ""},
           {"", "http://a/only", {}, {"http://a/only"}, ""},
           {"yun$$$m3u8",
            "a$http://y/1$$$b$http://m/1#c$http://m/2",
            {"m3u8"},
            {"http://m/1", "http://m/2"},
            ""},
           {"yun$$$m3u8", "a$http://y/1$$$b$http://m/1", {"x", "yun"}, {"http://y/1"}, ""},
           {"yun", "a$http://y/1", {"m3u8"}, {}, "none of the play sources wanted is offered"},
           {"a$$$b", "1$http://a/1", {}, {}, "2 play sources named, 1 given"},
           {"m3u8", "", {}, {}, "no play list"},
           {"m3u8", "#", {}, {}, "no episode"},
           {"m3u8", "1$http://a/1#2$", {}, {}, "episode 2 has no usable address"},
           {"m3u8", "1$javascript:alert(1)", {}, {}, "episode 1 has no usable address"},
           {"m3u8", "1$http://a/x' onload='y", {}, {}, "episode 1 has no usable address"},
           {"m3u8", "1$http://a/\"><script>", {}, {}, "episode 1 has no usable address"},
           {"m3u8", "1$not an address", {}, {}, "episode 1 has no usable address"},
       }) {
    ItemContext context;
    context.play_from = c.play_from;
    const ItemReading reading = ReadItem(Item(c.from, c.urls), context);
    if (c.problem.empty()) {
      // ASSERT, since the next line dereferences movie, which is unset when the item was refused.
      ASSERT_TRUE(reading.movie) << c.urls << ": " << reading.problem;
      EXPECT_EQ(reading.movie->episodes, c.episodes) << c.urls;
    } else {
      EXPECT_FALSE(reading.movie) << c.urls;
      EXPECT_NE(reading.problem.find(c.problem), std::string::npos)
          << c.urls << ": " << reading.problem;
    }
  }
}

// The numeric type_id 3 has to find the text key "3". An unusable poster address is merely
// dropped, while a bad vod_id or an unknown category refuses the item.
TEST(CollectItemTest, IdentityCategoryAndPosterAreChecked) {
  ItemContext context;
  context.category_names = {{"3", "爱情片"}};
  nlohmann::json item = Item("m3u8", "1$http://a/1");
  item.erase("type_name");
  item["type_id"] = 3;
  item["vod_pic"] = "javascript:alert(1)";
  item["vod_time"] = "2024-05-01 10:20:30";
  ItemReading reading = ReadItem(item, context);
  ASSERT_TRUE(reading.movie) << reading.problem;
  EXPECT_EQ(reading.movie->category, "爱情片");
  EXPECT_EQ(reading.movie->poster_url, "");
  EXPECT_EQ(reading.movie->time, (Date{2024, 5, 1, 10, 20, 30}));

  item["vod_id"] = "7' or '1'='1";
  reading = ReadItem(item, context);
  EXPECT_FALSE(reading.movie);
  EXPECT_NE(reading.problem.find("vod_id"), std::string::npos);

  item["vod_id"] = 8;
  item["type_id"] = 99;
  reading = ReadItem(item, context);
  // The id is filled in even though the item is refused, which lets the caller name the item when
  // it reports the reason.
  EXPECT_EQ(reading.vod_id, "8");
  EXPECT_NE(reading.problem.find("no category"), std::string::npos);

  EXPECT_NE(ReadItem(nlohmann::json::array(), context).problem.find("not a JSON object"),
            std::string::npos);
}

}  // namespace
}  // namespace zelvo
