/*
 * Builds the demo movies in memory from one seeded generator, then writes them to the database in
 * a single transaction. DemoMovies makes a Movie per number and passes the same Dice to the
 * helpers for title, actors, description and episodes. The generator is shared state: a draw
 * added, removed or moved changes the values drawn after it. FillDemoCatalogue writes the
 * categories first, then each movie followed by its episode addresses.
 */
#include "schema/demo_catalogue.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "platform/sqlite_database.h"
#include "platform/transaction.h"
#include "schema/numbered_rows.h"
#include "values/utf8.h"

namespace zelvo {

namespace {

// A category's typeid is its place here plus one, so a new one belongs at the end if the others
// are to keep their numbers.
constexpr std::array<std::string_view, 10> kCategories = {
    "动作片", "喜剧片", "爱情片", "科幻片", "恐怖片", "战争片", "动画片", "纪录片", "电视剧", "武侠片"};

// Filed under a category the type table does not list, as old rows may be.
constexpr std::string_view kUnlistedCategory = "微电影";

// The dice choose by position, so a change to the length or order of this or the other word lists
// changes the demo content.
constexpr std::array<std::string_view, 30> kTitleStarts = {
    "天涯", "风云", "龙城", "夜幕", "烈火", "无间", "江湖", "星际", "午夜", "雪域",
    "大漠", "海上", "青春", "都市", "沧海", "追风", "黄金", "血色", "暗夜", "秘境",
    "少林", "长安", "东方", "南国", "北方", "迷城", "神探", "英雄", "霸王", "玫瑰"};
constexpr std::array<std::string_view, 30> kTitleEnds = {
    "传说", "往事", "密令", "行动", "之恋", "风暴", "猎人", "归来", "战记", "奇缘",
    "追击", "日记", "迷踪", "危机", "岁月", "之王", "少年", "故事", "时代", "花园",
    "秘密", "刀客", "家族", "特工", "计划", "天使", "边缘", "狂想", "之夜", "誓言"};
constexpr std::array<std::string_view, 6> kTitleTails = {
    "之决战紫禁之巅", "（导演剪辑版）", "：最后的较量", "外传", "之龙争虎斗", "（国语版）"};

constexpr std::array<std::string_view, 30> kSurnames = {
    "张", "王", "李", "刘", "陈", "杨", "黄", "赵", "周", "吴", "徐", "孙", "马", "朱", "胡",
    "郭", "何", "林", "高", "梁", "郑", "罗", "宋", "谢", "唐", "韩", "冯", "邓", "曹", "彭"};
constexpr std::array<std::string_view, 24> kGivenNames = {
    "伟",   "芳",   "国强", "晓明", "志玲", "德华", "嘉欣", "子怡", "家辉", "文杰", "雪",   "丽华",
    "建军", "海涛", "静",   "秀英", "俊杰", "雨桐", "浩然", "美玲", "天乐", "少华", "冰冰", "若曦"};

// Two regions are listed twice, which makes each of them come up in 2 of 8 draws instead of 1.
constexpr std::array<std::string_view, 8> kRegions = {"大陆", "香港", "美国", "大陆", "香港",
                                                      "台湾", "日本", "韩国"};

constexpr std::array<std::string_view, 16> kSentences = {
    "一个平凡的小人物，在命运的捉弄下卷入了一场惊天阴谋。",
    "为了找回失散多年的亲人，他踏上了一条充满危险的旅程。",
    "影片以细腻的笔触描绘了两代人之间的隔阂与和解。",
    "警方卧底与黑帮老大之间斗智斗勇，真相却远比想象中复杂。",
    "故事发生在上世纪三十年代的上海滩，风云变幻，人心难测。",
    "她在异国他乡遇见了他，一段刻骨铭心的爱情就此展开。",
    "外星文明的信号打破了宁静，人类第一次面对真正的未知。",
    "深夜的老宅里传来奇怪的声音，住进来的一家人从此不得安宁。",
    "战火纷飞的年代，一支小分队接到了几乎不可能完成的任务。",
    "一群性格迥异的年轻人，在城市的夜色中寻找各自的梦想。",
    "镜头跟随探险队深入无人区，记录下大自然最真实的面貌。",
    "江湖恩怨，快意恩仇，一把宝剑牵出了武林百年的秘密。",
    "导演用幽默的手法讲述了一个关于成长与勇气的故事。",
    "本片荣获多项国际电影节大奖，被誉为年度最佳影片之一。",
    "全片节奏紧凑，动作场面火爆，特技效果令人叹为观止。",
    "当一切尘埃落定，他才明白什么才是生命中最重要的东西。"};

// A fixed generator: the same calls give the same values everywhere.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  // A value from 0 to n - 1.
  uint32_t Below(uint32_t n) { return engine_() % n; }
  // Percent(6) holds for the draws 0 to 5 out of 0 to 99.
  bool Percent(uint32_t p) { return Below(100) < p; }
  template <class Array>
  std::string_view Pick(const Array& values) {
    return values[Below(static_cast<uint32_t>(values.size()))];
  }

 private:
  // The standard fixes the numbers of this engine but not those of its distributions, hence the
  // plain remainder in Below.
  std::mt19937 engine_;
};

// One row of learning, with the addresses that go to movieurl as rows of their own.
struct Movie {
  int64_t articleid;
  std::string title, category, domurl, name, content, region, movietype;
  int64_t canlook, best, hits, howlong, softlevel, onlinelook;
  Date dateandtime;
  std::vector<std::string> episodes;
};

// Counts in whole days, so month ends and leap years come out right: one day before 1 March 2024
// is 29 February. The time of day comes from the arguments; that of today is ignored.
Date DaysBefore(const Date& today, int days_back, int hour, int minute, int second) {
  namespace chrono = std::chrono;
  const chrono::year_month_day ymd{
      chrono::sys_days{chrono::year{today.year} / today.month / today.day} -
      chrono::days{days_back}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day())), hour, minute, second};
}

// Draws whole titles until one is new to `taken`, so no two movies share a title. Each rejected
// title has used up draws too.
std::string Title(Dice& dice, std::set<std::string>& taken, std::string_view category) {
  for (;;) {
    std::string title = std::string(dice.Pick(kTitleStarts)) + std::string(dice.Pick(kTitleEnds));
    if (dice.Percent(6)) title += "2";
    if (dice.Percent(6)) title += dice.Pick(kTitleTails);
    // A series gets a count of 20 to 40 in its title half the time; it is text only and has no tie
    // to the addresses Episodes makes.
    if (category == "电视剧" && dice.Percent(50)) title += "（全" + std::to_string(20 + dice.Below(21)) + "集）";
    if (taken.insert(title).second) return title;
  }
}

std::string Actors(Dice& dice) {
  // Drawn once per movie, so one list never mixes the two separators.
  const std::string_view separator = dice.Percent(30) ? "<p>" : " ";
  std::string actors;
  // Two to four names; n is drawn once, before the loop starts.
  for (uint32_t n = 2 + dice.Below(3), i = 0; i < n; ++i) {
    if (i > 0) actors += separator;
    actors += dice.Pick(kSurnames);
    actors += dice.Pick(kGivenNames);
  }
  return actors;
}

// One to three sentences mostly, a longer text sometimes, and a very long
// one (over 2300 characters, in paragraphs) when `very_long`.
std::string Description(Dice& dice, bool very_long) {
  std::string text;
  if (very_long) {
    // The length is counted in code points, not bytes, and looked at only between paragraphs of
    // five sentences, so the text ends with a whole paragraph somewhat above 2400.
    while (CodePointCount(text) <= 2400) {
      for (int i = 0; i < 5; ++i) text += dice.Pick(kSentences);
      text += "<br>";
    }
    return text;
  }
  // 15 in 100 texts have 6 to 15 sentences, the others 1 to 3.
  for (uint32_t n = dice.Percent(15) ? 6 + dice.Below(10) : 1 + dice.Below(3), i = 0; i < n; ++i) {
    text += dice.Pick(kSentences);
  }
  return text;
}

// next_id belongs to the caller and runs on from movie to movie, so no two episodes get the same
// number, whether or not their address shows it.
std::vector<std::string> Episodes(Dice& dice, int64_t articleid, std::string_view movietype,
                                  int64_t& next_id) {
  std::vector<std::string> urls;
  // 8 in 100 movies have no episode at all, the others 1 to 6.
  const uint32_t count = dice.Percent(8) ? 0 : 1 + dice.Below(6);
  for (uint32_t e = 1; e <= count; ++e, ++next_id) {
    char file[32];
    // Movie 7, episode 2 gives "m0007_2".
    std::snprintf(file, sizeof file, "m%04lld_%u", static_cast<long long>(articleid), e);
    const std::string base = "media.example.cn/movies/" + std::string(file);
    if (movietype == "rm") {
      urls.push_back(dice.Percent(50) ? "rtsp://" + base + ".rmvb?id=" + std::to_string(next_id)
                                      : "http://" + base + ".rm?ep=" + std::to_string(e));
    } else if (movietype == "md") {
      urls.push_back("mms://" + base + ".wmv");
    } else {
      urls.push_back("http://" + base + ".mov");
    }
  }
  return urls;
}

std::vector<Movie> DemoMovies(const Date& today) {
  // Another seed gives another catalogue.
  Dice dice(20061208);
  std::set<std::string> titles;
  std::vector<Movie> movies;
  int poster = 0;
  int64_t next_episode = 1;
  constexpr int kAddedToday = 8;
  for (int64_t id = 1; id <= kDemoMovieCount; ++id) {
    Movie m;
    m.articleid = id;
    // Movies 50, 150 and 250 get the unlisted category, and no category is drawn for them.
    m.category = id % 100 == 50 ? std::string(kUnlistedCategory) : std::string(dice.Pick(kCategories));
    m.title = Title(dice, titles, m.category);
    m.name = Actors(dice);
    // Movies 13, 88, 163 and 238 get the very long text.
    m.content = Description(dice, id % 75 == 13);
    m.region = dice.Pick(kRegions);
    const uint32_t kind = dice.Below(100);
    // Out of 100: 0 to 54 is rm, 55 to 89 is md, and the last ten are mov.
    m.movietype = kind < 55 ? "rm" : kind < 90 ? "md" : "mov";
    m.canlook = dice.Percent(5) ? 3 : dice.Below(3);
    m.best = dice.Percent(15) ? 1 : 0;
    // 5 in 100 movies have 10000 to 89999 hits, the others fewer than 3000.
    m.hits = dice.Percent(5) ? 10000 + dice.Below(80000) : dice.Below(3000);
    m.howlong = m.category == "电视剧" ? 45 : 85 + dice.Below(66);
    m.softlevel = 1 + dice.Below(5);
    m.onlinelook = dice.Percent(92) ? 1 : 0;
    if (dice.Percent(10)) {
      m.domurl.clear();
    } else {
      char path[40];
      // The counter moves only for movies that have a poster, so the names run from 01 to 12 and
      // start over without a gap.
      std::snprintf(path, sizeof path, "admin/upimg/poster%02d.gif", poster % 12 + 1);
      m.domurl = path;
      ++poster;
    }
    // Older movies have smaller numbers; the last few were added today.
    const int days = id > kDemoMovieCount - kAddedToday
                         ? 0
                         : static_cast<int>((kDemoMovieCount - kAddedToday - id) * 150 /
                                            (kDemoMovieCount - kAddedToday)) + 1;
    // Movie 1 is 291 * 150 / 292 + 1 = 150 days old, movie 292 one day, and 293 to 300 are of
    // today. Those of today get an hour from 0 to 5, the others from 8 to 23.
    const int hour = days == 0 ? static_cast<int>(dice.Below(6)) : 8 + static_cast<int>(dice.Below(16));
    m.dateandtime = DaysBefore(today, days, hour, dice.Below(60), dice.Below(60));
    m.episodes = Episodes(dice, id, m.movietype, next_episode);
    movies.push_back(std::move(m));
  }
  return movies;
}

}  // namespace

void FillDemoCatalogue(DatabaseHandle& db, const Date& today) {
  // Declared before the NumberedRows objects and so destroyed after them: on a failure they
  // restore their tables' setting first, then the rows are rolled back.
  Transaction transaction(db);
  NumberedRows categories(db, "type");
  for (size_t i = 0; i < kCategories.size(); ++i) {
    db.Run("insert into type (typeid, type) values (?, ?)",
           {static_cast<int64_t>(i + 1), std::string(kCategories[i])});
  }
  // Must come before the next NumberedRows, as SQL Server allows identity_insert on one table at a
  // time.
  categories.Finish();
  NumberedRows movies(db, "learning");
  for (const Movie& m : DemoMovies(today)) {
    // The column typeid takes the category's name here, not its number. "where" is quoted because
    // it is an SQL keyword.
    db.Run("insert into learning (articleid, title, typeid, canlook, best, hits, dateandtime, "
           "domurl, name, content, \"where\", howlong, softlevel, movietype, onlinelook) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {m.articleid, m.title, m.category, m.canlook, m.best, m.hits, m.dateandtime, m.domurl,
            m.name, m.content, m.region, m.howlong, m.softlevel, m.movietype, m.onlinelook});
    for (const std::string& url : m.episodes) {
      // nameid is the movie's number as text. The row has no number of its own, so movieurl needs
      // no NumberedRows.
      db.Run("insert into movieurl (nameid, url) values (?, ?)",
             {std::to_string(m.articleid), url});
    }
  }
  movies.Finish();
  transaction.Commit();
}

void FillDemoCatalogue(const std::string& path, const Date& today) {
  // The opened handle is a temporary that lives until the end of this statement, so it outlasts
  // the call.
  FillDemoCatalogue(*OpenSqliteDatabase(path), today);
}

}  // namespace zelvo
