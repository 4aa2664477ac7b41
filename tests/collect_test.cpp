// zelvo-catalogue collect against a collection interface served on loopback
// from the recorded pages in tests/collect/.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "platform/database.h"
#include "tests/support/recorded_source.h"
#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

// What one run of the command left behind. The exit code starts at -1 and is filled in by
// RunCommand, and the two streams are kept apart so that a test can compare the summary exactly
// while searching the messages for a phrase.
struct Outcome {
  int rc = -1;
  std::string out;  // the summary
  std::string err;  // skipped items, failures
};

// The helpers all work on the one catalogue held by site_. Collecting is done by a separate
// process, so the tests look at its effects through the database file, the two output streams and
// the requests the loopback source recorded.
class CollectTest : public ::testing::Test {
 protected:
  // These four are the categories an item can land in. 福利片 is not among them, which is why the
  // summaries count one item in unmapped categories, and 纪录片 is not either, which the mapping file
  // test relies on.
  void SetUp() override {
    for (const char* name : {"动作片", "喜剧片", "爱情片", "电视剧"}) site_.AddCategory(name);
  }

  // zelvo-catalogue collect on the site's catalogue, quick to give up
  // unless args say otherwise.
  Outcome Collect(const std::string& args) const {
    // A default is added only if its option name followed by a space is not found in args. With
    // args "--retries 2" the run gets --delay 0, --retry-pause 0 and --timeout 2 but not --retries
    // 0. An option passed in args therefore has to be separated from its value by a space.
    std::string defaults;
    for (const char* option : {"--delay 0", "--retry-pause 0", "--retries 0", "--timeout 2"}) {
      const std::string name = std::string(option).substr(0, std::string(option).find(' '));
      if (args.find(name + " ") == std::string::npos) defaults += std::string(" ") + option;
    }
    const std::string err_file = (site_.dir() / "collect.err").string();
    Outcome run;
    // The line is run by a shell, which handles the redirection of stderr, so paths are quoted
    // here and args must arrive already quoted. The same collect.err is overwritten by each run;
    // its text has to be read before the next Collect.
    run.out = RunCommand(std::string(ZELVO_BIN_DIR) + "/zelvo-catalogue collect " +
                             ShellQuote(site_.database().string()) + defaults + " " + args + " 2>" +
                             ShellQuote(err_file),
                         &run.rc);
    std::ifstream in(err_file);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
  }

  // The source is named rec in every address built here. ArticleOf looks up that name and the
  // expected summaries begin with it, so changing it here means changing them too. The query
  // carries the faults and charset the loopback server is to play.
  std::string SourceArg(const std::string& scenario, const std::string& query = "") const {
    return "--source rec=" + ShellQuote(source_.Url(scenario, query));
  }

  std::string TypeMap() const {
    return "--type-map " + ShellQuote(std::string(ZELVO_SOURCE_DIR) + "/tests/collect/types.toml");
  }

  // The rows of a query, fields as text joined by "|".
  std::vector<std::string> Rows(const std::string& sql,
                                const std::vector<Variant>& params = {}) const {
    // A connection is opened for each call and closed on return, so the tests hold none open while
    // the command is writing to the same file.
    auto db = OpenDatabase(Backend::kSqlite, "database=" + site_.database().string() + ";");
    std::vector<std::string> rows;
    for (const auto& row : db->Run(sql, params).rows) {
      std::string line;
      // An empty field after the first text still gets its separator, so a row with no poster
      // reads as "战狼风云|动作片||吴京,张翰|..." and the expected strings must show both bars.
      for (const Variant& field : row) line += (line.empty() ? "" : "|") + field.text();
      rows.push_back(line);
    }
    return rows;
  }

  // Every row of the pages' tables and of collect's own.
  std::string Dump() const {
    // Sorted by key so that two dumps of the same content are equal as strings. The collect_
    // tables do not exist until a collect has written something, as the dry run test shows, so a
    // dump is taken only after a first successful collect.
    std::string dump;
    for (const char* sql :
         {"select * from learning order by articleid", "select * from movieurl order by ID",
          "select * from collect_origin order by source, vod_id",
          "select * from collect_progress"}) {
      for (const std::string& row : Rows(sql)) dump += row + "\n";
    }
    return dump;
  }

  // Gives -1 when the item was never written, which the test of --play-from relies on for the item
  // it expects to be skipped. The vod_id is put into the SQL as it stands, so pass plain ids only.
  long long ArticleOf(const std::string& vod_id) {
    return site_.Scalar("select articleid from collect_origin where source='rec' and vod_id='" +
                        vod_id + "'");
  }

  std::vector<std::string> Episodes(long long articleid) const {
    return Rows("select url from movieurl where nameid=? order by ID", {std::to_string(articleid)});
  }

  // The pages asked for in the requests from the index first on.
  std::vector<std::string> PagesAsked(size_t first = 0) const {
    // Cuts out the text between "pg=" and the next '&': in "pg=2&h=2" the value starts at 3 and is
    // 4 - 0 - 3 = 1 character long, giving "2". A request without a page gives "?", so the list
    // keeps one entry for each request and its length can be checked as well.
    std::vector<std::string> pages;
    const auto requests = source_.Requests();
    for (size_t i = first; i < requests.size(); ++i) {
      const size_t at = requests[i].find("pg=");
      pages.push_back(at == std::string::npos
                          ? "?"
                          : requests[i].substr(at + 3, requests[i].find('&', at) - at - 3));
    }
    return pages;
  }

  // Must stay declared before source_, whose initializer calls site_.dir(). Members are built in
  // the order of declaration and destroyed in reverse, so the server is also gone before the site.
  SiteFixture site_;
  RecordedSource source_{site_.dir()};
};

// The counts must add up: 11 items are 5 new and 6 skipped, and the 6 are the 5 bad ones listed at
// the end of the test plus 1 whose category has no counterpart. Bad items do not make the run
// fail, so the exit code is still 0.
TEST_F(CollectTest, FirstCollectWritesEveryGoodItemOfEveryPage) {
  const Outcome run = Collect(SourceArg("first") + " " + TypeMap());
  ASSERT_EQ(run.rc, 0) << run.err;
  EXPECT_EQ(run.out,
            "rec: 3 pages, 11 items: 5 new, 0 updated, 6 skipped "
            "(5 bad; 1 in unmapped categories: 福利片 1)\n");
  EXPECT_EQ(PagesAsked(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_NE(source_.Requests().at(0).find("ac=detail"), std::string::npos);

  EXPECT_EQ(Rows("select title, typeid, domurl, name, \"where\", content, dateandtime, onlinelook, "
                 "canlook, hits, best from learning where articleid=?",
                 {static_cast<int64_t>(ArticleOf("101"))}),
            (std::vector<std::string>{
                "战狼风云|动作片||吴京,张翰|大陆|"
                "一名特种兵的故事。<br>第二段 &amp; 结尾|2024-5-1 10:20:30|1|0|0|0"}));
  // The first play source's episodes, in order.
  EXPECT_EQ(Episodes(ArticleOf("101")),
            (std::vector<std::string>{"https://v.example.com/101/1.m3u8",
                                      "https://v.example.com/101/2.m3u8"}));
  // Category by type_id through the first page's class list; by the mapping file; markup
  // and quotes out of a title.
  EXPECT_EQ(Rows("select typeid from learning where articleid=?",
                 {static_cast<int64_t>(ArticleOf("104"))}),
            std::vector<std::string>{"爱情片"});
  EXPECT_EQ(Episodes(ArticleOf("104")).size(), 4u);
  EXPECT_EQ(Rows("select typeid from learning where articleid=?",
                 {static_cast<int64_t>(ArticleOf("109"))}),
            std::vector<std::string>{"电视剧"});
  EXPECT_EQ(Rows("select title from learning where articleid=?",
                 {static_cast<int64_t>(ArticleOf("110"))}),
            std::vector<std::string>{"无间道终极"});
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 5);
  // The progress row exists only while a collect is unfinished.
  // ResumeGoesOnAfterTheLastPageWritten finds it holding 1 after a failure on page 2, and empty
  // again once the last page is written.
  EXPECT_EQ(site_.Scalar("select count(*) from collect_progress"), 0);

  // Each bad item is named with its reason.
  for (const auto& [vod_id, why] : std::vector<std::pair<std::string, std::string>>{
           {"105", "no name"},
           {"106", "no category"},
           {"107", "malformed play list: 2 play sources named, 1 given"},
           {"108", "malformed play list: episode 1 has no usable address"},
           {"(none)", "no vod_id"}}) {
    // Skipped items are named on stderr, not in the summary. An item that came without an id is
    // reported as "(none)" in the place where the id would stand.
    EXPECT_NE(run.err.find("collect: rec vod_id " + vod_id + " skipped: " + why), std::string::npos)
        << vod_id << "\n"
        << run.err;
  }
}

// Item 101 offers yun, so its single yun address is stored in place of the two m3u8 ones a plain
// collect takes. Item 102 offers only m3u8 and is left out entirely instead of falling back to a
// source that was not asked for.
TEST_F(CollectTest, PlayFromTakesTheWantedSourceAndSkipsItemsWithout) {
  const Outcome run = Collect(SourceArg("first") + " --play-from yun,other");
  ASSERT_EQ(run.rc, 0) << run.err;
  EXPECT_EQ(Episodes(ArticleOf("101")),
            std::vector<std::string>{"https://yun.example.com/share/101"});
  EXPECT_EQ(ArticleOf("102"), -1);
  EXPECT_NE(run.err.find(
                "rec vod_id 102 skipped: none of the play sources wanted is offered (it has m3u8)"),
            std::string::npos)
      << run.err;
}

// Three collects in a row on one catalogue. The second brings one known and one new movie, the
// third offers the first pages again, and the operator's edits and deletion in between must
// survive both.
TEST_F(CollectTest, CollectingAgainUpdatesInPlaceAndKeepsWhatTheOperatorSet) {
  ASSERT_EQ(Collect(SourceArg("first") + " " + TypeMap()).rc, 0);
  const long long zhanlang = ArticleOf("101");
  const long long dahua = ArticleOf("102");
  site_.Sql(
      "update learning set hits=50, canlook=3, best=1, howlong=120, domurl='own.jpg' "
      "where articleid=" +
      std::to_string(zhanlang));
  site_.Sql("delete from learning where articleid=" + std::to_string(dahua));
  // The number of requests so far is the index of the next one, so at(asked) below is the first
  // request of the second collect.
  const size_t asked = source_.Requests().size();

  const Outcome run = Collect(SourceArg("second") + " --hours 2");
  ASSERT_EQ(run.rc, 0) << run.err;
  EXPECT_EQ(run.out, "rec: 1 page, 2 items: 1 new, 1 updated, 0 skipped\n");
  EXPECT_NE(source_.Requests().at(asked).find("h=2"), std::string::npos);
  EXPECT_EQ(ArticleOf("101"), zhanlang);
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 5);  // 4 left, 1 new
  // Title, description and time come from the source again, while the poster, hits, canlook, best
  // and howlong keep the values set by hand above. The id is unchanged too, so existing links to
  // the movie go on working.
  EXPECT_EQ(
      Rows("select title, domurl, content, dateandtime, hits, canlook, best, howlong from learning "
           "where articleid=?",
           {static_cast<int64_t>(zhanlang)}),
      std::vector<std::string>{
          "战狼风云（导演剪辑版）|own.jpg|加长的故事。|2024-6-1 12:00:00|50|3|1|120"});
  // The new play list replaces the old one. Were it appended, there would be five rows here: the
  // two from the first collect and these three.
  EXPECT_EQ(Episodes(zhanlang), (std::vector<std::string>{"https://v2.example.com/101/1.m3u8",
                                                          "https://v2.example.com/101/2.m3u8",
                                                          "https://v2.example.com/101/3.m3u8"}));
  // The movie the operator removed is not brought back by collecting it again.
  const Outcome again = Collect(SourceArg("first") + " " + TypeMap());
  ASSERT_EQ(again.rc, 0) << again.err;
  // The 7 skipped are the 5 bad items, the unmapped one and the movie deleted by hand. The new
  // movie from the second collect is not in these pages, so 4 of the 5 rows are updated.
  EXPECT_EQ(again.out,
            "rec: 3 pages, 11 items: 0 new, 4 updated, 7 skipped "
            "(5 bad; 1 removed from the catalogue; 1 in unmapped categories: 福利片 1)\n");
  EXPECT_EQ(site_.Scalar("select count(*) from learning where articleid=" + std::to_string(dahua)),
            0);
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 5);
}

// Each fault hits page 1, before anything has been written, so the full dump has to match the one
// taken after the good collect. That includes collect_progress: a failure this early must not
// leave a page to resume from.
TEST_F(CollectTest, AFailingSourceGivesAClearErrorAndLeavesTheCatalogueAsItWas) {
  ASSERT_EQ(Collect(SourceArg("first") + " " + TypeMap()).rc, 0);
  const std::string before = Dump();
  struct Case {
    std::string query, args, error;
  };
  // The options given here displace the defaults of Collect one at a time. --retries 2 means two
  // more tries after the first, hence 3 attempts, and --timeout 0.5 is reported as 500 ms.
  for (const Case& c : std::vector<Case>{
           {"fault=1:500", "--retries 2",
            "the source answered 500 Internal Server Error (3 attempts)"},
           {"fault=1:hang", "--timeout 0.5", "no answer within 500 ms"},
           {"fault=1:broken", "", "the answer is not valid JSON"},
           {"fault=1:big", "--max-bytes 1048576", "the answer is larger than 1048576 bytes"},
       }) {
    const Outcome run = Collect(SourceArg("second", c.query) + " " + c.args);
    EXPECT_EQ(run.rc, 1) << c.query;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.query << "\n" << run.err;
    EXPECT_NE(run.err.find("GET http://127.0.0.1:"), std::string::npos) << run.err;
    EXPECT_EQ(Dump(), before) << c.query;
  }
  // The good collect made requests 0 to 2, so counting starts at 3. The first case asks three
  // times and the other three once each, 3 + 1 + 1 + 1 = 6, which shows that retries come only
  // from --retries and that no case went on to page 2.
  EXPECT_EQ(PagesAsked(3), (std::vector<std::string>{"1", "1", "1", "1", "1", "1"}));
}

// Page 1 is written and stays written although the run ends with 1. The two runs together must
// give what one unbroken collect gives: 3 + 8 = 11 items, 2 + 3 = 5 new and 1 + 5 = 6 skipped.
TEST_F(CollectTest, ResumeGoesOnAfterTheLastPageWritten) {
  const Outcome broken = Collect(SourceArg("first", "fault=2:500") + " " + TypeMap());
  EXPECT_EQ(broken.rc, 1);
  EXPECT_NE(broken.err.find("--resume"), std::string::npos) << broken.err;
  EXPECT_EQ(
      broken.out,
      "rec: 1 page, 3 items: 2 new, 0 updated, 1 skipped (1 in unmapped categories: 福利片 1)\n");
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 2);
  EXPECT_EQ(site_.Scalar("select page from collect_progress where source='rec'"), 1);

  const size_t asked = source_.Requests().size();
  const Outcome resumed = Collect(SourceArg("first") + " " + TypeMap() + " --resume");
  // The request for page 1 in the middle is the short list, told apart by ac=list. It is made only
  // for its class list; its items are not collected a second time, as the summary's 2 pages and 8
  // items confirm.
  ASSERT_EQ(resumed.rc, 0) << resumed.err;
  // Page 2 names a category by type_id only: the class list comes from the short list.
  EXPECT_EQ(PagesAsked(asked), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_NE(source_.Requests().at(asked + 1).find("ac=list"), std::string::npos);
  EXPECT_EQ(resumed.out, "rec: 2 pages, 8 items: 3 new, 0 updated, 5 skipped (5 bad)\n");
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 5);
  EXPECT_EQ(site_.Scalar("select count(*) from collect_progress"), 0);

  // Finished: a further --resume starts from the first page.
  const size_t done = source_.Requests().size();
  ASSERT_EQ(Collect(SourceArg("first") + " " + TypeMap() + " --resume").rc, 0);
  EXPECT_EQ(PagesAsked(done), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 5);
}

// Two requests are the redirect and the one that follows it. The pages are sent in GBK and the
// titles must come out as the same characters a UTF-8 answer would give.
TEST_F(CollectTest, RedirectsAreFollowedAndTheDeclaredCharsetIsRead) {
  const Outcome run = Collect(SourceArg("second", "charset=gbk&fault=1:redirect"));
  ASSERT_EQ(run.rc, 0) << run.err;
  EXPECT_EQ(source_.Requests().size(), 2u);
  EXPECT_EQ(Rows("select title, name from learning order by articleid"),
            (std::vector<std::string>{"战狼风云（导演剪辑版）|吴京", "新喜剧|沈腾"}));
}

// The three cases share one catalogue and the successful one comes last. The failing cases expect
// an empty learning table, so putting it earlier would break them.
TEST_F(CollectTest, HttpsCertificatesAreVerifiedAgainstTheTrustedAuthoritiesAndTheHost) {
  // A self-signed certificate for 127.0.0.1 and one for another host.
  auto make_certificate = [&](const std::string& name, const std::string& names) {
    const std::string base = (site_.dir() / name).string();
    int rc = -1;
    const std::string out = RunCommand(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
        "/CN=" +
            name + " -addext " + ShellQuote("subjectAltName=" + names) + " -keyout " +
            ShellQuote(base + ".key") + " -out " + ShellQuote(base + ".pem") + " 2>&1",
        &rc);
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in
    // a lambda that returns a string.
    EXPECT_EQ(rc, 0) << out;
    return base;
  };
  const std::string loopback = make_certificate("loopback", "IP:127.0.0.1");
  const std::string other = make_certificate("other", "DNS:other.example");

  // The first certificate fits the host but is signed by nobody known. The second is made known by
  // --ca-file but names other.example while the server is reached at 127.0.0.1. Only the third is
  // both known and for the right host.
  for (const auto& [certificate, ca_file, error] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {loopback, "", "TLS: certificate verify failed"},
           {other, other + ".pem", "TLS: certificate verify failed"},
           {loopback, loopback + ".pem", ""},
       }) {
    const std::filesystem::path dir = site_.dir() / std::filesystem::path(certificate).filename();
    std::filesystem::create_directories(dir);
    const RecordedSource https(dir, certificate + ".pem", certificate + ".key");
    const Outcome run = Collect("--source rec=" + ShellQuote(https.Url("second")) +
                                (ca_file.empty() ? "" : " --ca-file " + ShellQuote(ca_file)));
    if (error.empty()) {
      EXPECT_EQ(run.rc, 0) << run.err;
      EXPECT_EQ(site_.Scalar("select count(*) from learning"), 2);
    } else {
      EXPECT_EQ(run.rc, 1);
      EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
      EXPECT_EQ(site_.Scalar("select count(*) from learning"), 0);
    }
  }
}

// Item 201 has a real image, 202 a file that is not one, and 203 an address that answers 404. A
// poster that cannot be kept costs only the poster: all three movies are stored, the last two with
// an empty domurl, and the exit code is 0.
TEST_F(CollectTest, PostersAreKeptInTheSiteWhenTheyAreImages) {
  // The site's configuration with a root of the test's own.
  const std::filesystem::path root = site_.dir() / "root";
  std::ifstream in(site_.config());
  std::stringstream config;
  for (std::string line; std::getline(in, line);) {
    // Only the line that begins with "root = " is replaced and the rest is copied as it is, so
    // posters land in the test's own directory instead of the site's real root.
    config << (line.starts_with("root = ") ? "root = \"" + root.string() + "\"" : line) << "\n";
  }
  const std::string config_file = (site_.dir() / "posters.toml").string();
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before the command reads it.
  std::ofstream(config_file) << config.str();

  const Outcome refused = Collect(SourceArg("posters") + " --posters collect/posters");
  EXPECT_EQ(refused.rc, 1);
  EXPECT_NE(refused.err.find("--posters needs --config"), std::string::npos) << refused.err;

  int rc = -1;
  // Collect cannot be used here, since it passes the database path where this run needs --config.
  // stderr is merged into the output, so the messages about posters are looked for in out.
  const std::string out = RunCommand(
      std::string(ZELVO_BIN_DIR) + "/zelvo-catalogue collect --config " + ShellQuote(config_file) +
          " --delay 0 --retries 0 " + SourceArg("posters") + " --posters collect/posters 2>&1",
      &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(Rows("select title, domurl from learning order by articleid"),
            (std::vector<std::string>{"海报片|collect/posters/rec-201.png", "假海报|", "无海报|"}));
  std::ifstream kept(root / "collect/posters/rec-201.png", std::ios::binary);
  std::ifstream sent(std::string(ZELVO_SOURCE_DIR) + "/tests/collect/posters/img/poster.png",
                     std::ios::binary);
  std::stringstream kept_bytes, sent_bytes;
  kept_bytes << kept.rdbuf();
  sent_bytes << sent.rdbuf();
  EXPECT_EQ(kept_bytes.str(), sent_bytes.str());
  // Counts the directory's entries. One means that neither the false image nor a partly written
  // file was left next to the real poster.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "collect/posters"),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_NE(out.find("rec vod_id 202 poster not kept: the poster at http://127.0.0.1:"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("fake.jpg is not an image"), std::string::npos) << out;
  EXPECT_NE(out.find("rec vod_id 203 poster not kept: GET"), std::string::npos) << out;
  EXPECT_NE(out.find("answered 404"), std::string::npos) << out;

  const Rendered movie = site_.Render("/movie.asp?id=" + std::to_string(ArticleOf("201")));
  EXPECT_NE(movie.body.find("src=\"http://site/collect/posters/rec-201.png\""), std::string::npos);
}

// The plain run comes first for a second reason: it has already stored the five movies, so the run
// on the terminal shows them as updated and "new" stays 0 in the bars.
TEST_F(CollectTest, AProgressBarIsDrawnOnATerminalOnly) {
  // Without a terminal (every other test) there is none.
  const Outcome plain = Collect(SourceArg("first") + " " + TypeMap());
  EXPECT_EQ(plain.err.find("\x1b[K"), std::string::npos) << plain.err;

  int rc = -1;
  const std::string command = std::string(ZELVO_BIN_DIR) + "/zelvo-catalogue collect " +
                              ShellQuote(site_.database().string()) + " --delay 0 " +
                              SourceArg("first") + " " + TypeMap();
  // script gives the command a pseudo-terminal, which RunCommand's pipe would not be; -e passes on
  // the command's own exit code and /dev/null takes the typescript. Collect is avoided because it
  // sends stderr to a file.
  const std::string screen = RunCommand("script -qec " + ShellQuote(command) + " /dev/null", &rc);
  ASSERT_EQ(rc, 0) << screen;
  // The counts run on from page to page: 3, 9 and 11 items mean pages of 3, 6 and 2. In each bar
  // the new, updated and skipped counts add up to the items, as in 3 + 6 = 9 on page 2.
  for (const char* bar : {"] page 1/3  items 3  new 0  updated 2  skipped 1",
                          "] page 2/3  items 9  new 0  updated 3  skipped 6",
                          "] page 3/3  items 11  new 0  updated 5  skipped 6"}) {
    EXPECT_NE(screen.find(bar), std::string::npos) << bar << "\n" << screen;
  }
  // A skipped item's line and the summary start on a cleared line.
  EXPECT_NE(screen.find("\r\x1b[Kzelvo-catalogue: collect: rec vod_id 105 skipped"),
            std::string::npos);
  EXPECT_NE(screen.find("\r\x1b[Krec: 3 pages"), std::string::npos) << screen;
}

// The counts are those of a real first collect, so the items are read and judged in full. Not even
// collect's own tables are created, which the query on sqlite_master checks.
TEST_F(CollectTest, DryRunWritesNothing) {
  const Outcome run = Collect(SourceArg("first") + " " + TypeMap() + " --dry-run");
  ASSERT_EQ(run.rc, 0) << run.err;
  EXPECT_EQ(run.out,
            "rec: 3 pages, 11 items: 5 new, 0 updated, 6 skipped "
            "(5 bad; 1 in unmapped categories: 福利片 1); dry run, nothing written\n");
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 0);
  EXPECT_EQ(site_.Scalar("select count(*) from sqlite_master where name like 'collect%'"), 0);
}

// The mapping file's entry stands on its second line, hence "map.toml:2" in the message. The
// single quotes around the first source keep its space inside one argument, so it is the name that
// is refused and not a stray word.
TEST_F(CollectTest, BadCommandLinesAndMappingFilesAreNamed) {
  const std::string map = (site_.dir() / "map.toml").string();
  std::ofstream(map) << "[categories]\n\"国产剧\" = \"纪录片\"\n";
  for (const auto& [args, error] : std::vector<std::pair<std::string, std::string>>{
           {"--source 'bad name=http://x/'", "give NAME=URL"},
           {"--source rec=ftp://x/", "only http:// and https:// addresses"},
           {SourceArg("first") + " --type-map " + ShellQuote(map),
            "map.toml:2: [categories] \"国产剧\": the catalogue has no category \"纪录片\""},
       }) {
    const Outcome run = Collect(args);
    EXPECT_NE(run.rc, 0) << args;
    EXPECT_NE(run.err.find(error), std::string::npos) << args << "\n" << run.err;
  }
  EXPECT_EQ(site_.Scalar("select count(*) from learning"), 0);
}

TEST_F(CollectTest, ThePagesShowCollectedMovies) {
  ASSERT_EQ(Collect(SourceArg("first") + " " + TypeMap()).rc, 0);
  const std::string id = std::to_string(ArticleOf("101"));

  const Rendered listing = site_.Render("/class.asp?typeid=动作片");
  EXPECT_NE(listing.body.find("movie.asp?id=" + id), std::string::npos);
  EXPECT_NE(listing.body.find("战狼风云"), std::string::npos);
  EXPECT_NE(listing.body.find("无间道终极"), std::string::npos);

  const Rendered movie = site_.Render("/movie.asp?id=" + id);
  ASSERT_EQ(movie.status, 200);
  EXPECT_NE(movie.body.find("<title>战狼风云</title>"), std::string::npos);
  EXPECT_NE(movie.body.find("吴京,张翰"), std::string::npos);
  EXPECT_NE(movie.body.find("一名特种兵的故事。<br>第二段 &amp; 结尾"), std::string::npos);
  // The recorded description holds text that must not reach the page. This searches the whole
  // body, so adding the word to the template or to a title would fail the test too.
  EXPECT_EQ(movie.body.find("alert"), std::string::npos);
  const auto episodes = Rows("select ID from movieurl where nameid=? order by ID", {id});
  ASSERT_EQ(episodes.size(), 2u);
  EXPECT_NE(movie.body.find("look.asp?id1=" + id + "&id2=" + episodes[0] +
                            "\" target=\"lookmovie\">上集</a>"),
            std::string::npos);
  EXPECT_NE(movie.body.find("look.asp?id1=" + id + "&id2=" + episodes[1] +
                            "\" target=\"lookmovie\">下集</a>"),
            std::string::npos);

  // id2 is the row's ID in movieurl, not the episode's position in the list, so it is taken from
  // the query above. The second row must lead to the second address.
  const Rendered look = site_.Render("/look.asp?id1=" + id + "&id2=" + episodes[1]);
  EXPECT_NE(look.body.find("<title>正在播放:战狼风云</title>"), std::string::npos);
  EXPECT_NE(look.body.find("ActName='https://v.example.com/101/2.m3u8'"), std::string::npos);
}

}  // namespace
}  // namespace zelvo::testing
