// zelvo-catalogue collect into a PostgreSQL catalogue: collect's own tables
// are made there, new movies take the numbers the database hands out, and
// collecting again updates in place and resumes as on SQLite.
#include <gtest/gtest.h>

#include "tests/postgres/postgres_server.h"
#include "tests/support/recorded_source.h"

namespace zelvo::e2e {
namespace {

// Gives one string per row with the fields joined by "|", so a row of rec and 1 reads "rec|1" and
// a whole result can be compared as a list.
std::vector<std::string> Rows(DatabaseHandle& db, const std::string& sql) {
  std::vector<std::string> rows;
  for (const auto& row : db.Run(sql, {}).rows) {
    std::string line;
    for (const Variant& field : row) line += (line.empty() ? "" : "|") + field.text();
    rows.push_back(line);
  }
  return rows;
}

TEST(CollectOnPostgresTest, CollectsUpdatesInPlaceAndResumes) {
  std::string pattern = (fs::temp_directory_path() / "zelvo-pg-collect-XXXXXX").string();
  // mkdtemp writes the folder's real name over the XXXXXX in place, so the path has to be taken
  // from pattern after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  PostgresServer server = PostgresServer::Shared();
  const std::string database = server.CreateDatabase();
  const fs::path config = folder / "site.toml";
  WriteFile(config, server.CatalogueSection(database) + kSiteSections);
  ASSERT_EQ(RunProgram({"zelvo-catalogue", "init", "--config", config.string()}, folder).status, 0);
  std::unique_ptr<DatabaseHandle> db = server.Open(database);
  // init ran without --demo, so the test supplies the categories itself, leaving their numbers to
  // the database.
  for (const char* name : {"动作片", "喜剧片", "爱情片", "电视剧"}) {
    db->Run("insert into type (type) values (?)", {name});
  }

  const zelvo::testing::RecordedSource source(folder);
  const std::string type_map = std::string(ZELVO_SOURCE_DIR) + "/tests/collect/types.toml";
  // Runs collect on one recorded address under the source name rec. With no retries and no delay,
  // a page that fails ends the run at once.
  auto collect = [&](const std::string& url, std::vector<std::string> extra) {
    std::vector<std::string> args = {"zelvo-catalogue", "collect",    "--config", config.string(),
                                     "--source",        "rec=" + url, "--delay",  "0",
                                     "--retries",       "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, folder);
  };

  // Cut short after the first page, then resumed.
  const ProgramResult cut = collect(source.Url("first", "fault=2:500"), {"--type-map", type_map});
  EXPECT_EQ(cut.status, 1) << cut.err;
  // The progress row names the last page finished, and it has to outlive the failed run for
  // --resume to start from page 2.
  EXPECT_EQ(Rows(*db, "select source, page from collect_progress"),
            std::vector<std::string>{"rec|1"});
  const ProgramResult resumed = collect(source.Url("first"), {"--type-map", type_map, "--resume"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  // The two pages counted are those after the first, and 3 new plus 5 skipped account for the 8
  // items.
  EXPECT_EQ(resumed.out, "rec: 2 pages, 8 items: 3 new, 0 updated, 5 skipped (5 bad)\n");
  // A run that reaches the end removes its progress row, leaving nothing to resume.
  EXPECT_EQ(Rows(*db, "select count(*) from collect_progress"), std::vector<std::string>{"0"});

  // The database chose the movie's number, so it is looked up by the source's own id; the text is
  // set into the statements below as a subquery.
  const std::string movie =
      "(select articleid from collect_origin where source='rec' and vod_id='101')";
  // Gives hits and canlook values of the test's own, so the check after the next run can tell
  // whether the update kept them.
  db->Run("update learning set hits=50, canlook=3 where articleid=" + movie, {});
  const ProgramResult again = collect(source.Url("second"), {"--hours", "2"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "rec: 1 page, 2 items: 1 new, 1 updated, 0 skipped\n");
  // The column name where is a reserved word in SQL and has to be quoted. The 50 and 3 set above
  // must survive beside the newly collected fields.
  EXPECT_EQ(Rows(*db,
                 "select title, \"where\", dateandtime, hits, canlook from learning "
                 "where articleid=" +
                     movie),
            std::vector<std::string>{"战狼风云（导演剪辑版）|大陆|2024-6-1 12:00:00|50|3"});
  // nameid is text and articleid a number, which PostgreSQL does not compare without a cast. The
  // expected list stands in parentheses because the commas in its braces would otherwise split the
  // macro's arguments.
  EXPECT_EQ(Rows(*db, "select url from movieurl where nameid=cast(" + movie +
                          " as varchar(20)) order by id"),
            (std::vector<std::string>{"https://v2.example.com/101/1.m3u8",
                                      "https://v2.example.com/101/2.m3u8",
                                      "https://v2.example.com/101/3.m3u8"}));
  // The resumed run added 3 and the last one 1, which leaves 2 from the run cut short. Equal
  // counts show that no number was given twice.
  EXPECT_EQ(Rows(*db, "select count(*), count(distinct articleid) from learning"),
            std::vector<std::string>{"6|6"});
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zelvo::e2e
