// The indexes the pages need: found by their columns whatever their names,
// warned of at start, made by zelvo-catalogue index.
#include "schema/catalogue_indexes.h"

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "catalogue_fixture.h"
#include "dispatch/index_check.h"

namespace zelvo {
namespace {

// Drops and creates indexes in a fresh catalogue, then looks at who notices and who puts them
// right. Missing asks MissingIndexes directly through a connection, while MissingIndexWarnings is
// given SiteSettings and finds the same file through path_. The later tests run the
// zelvo-catalogue program as a separate process and compare its output word for word. After it has
// run, they query the file again, so what the tool says and what it did are checked apart.
class CatalogueIndexesTest : public CatalogueTest {
 protected:
  std::vector<std::string> Missing() const {
    Connection connection(Backend::kSqlite);
    connection.Open(ConnectionText());
    std::vector<std::string> names;
    for (const CatalogueIndex& index : MissingIndexes(connection.handle())) {
      names.push_back(index.name);
    }
    return names;
  }

  // Nothing here writes site.toml: its path is set because the warning text quotes it in the
  // command it suggests.
  Settings SiteSettings() const {
    Settings settings;
    settings.file = dir_ / "site.toml";
    settings.backend = Backend::kSqlite;
    settings.component.sqldatabase = path_;
    return settings;
  }
};

TEST_F(CatalogueIndexesTest, ANewCatalogueHasThemAll) {
  EXPECT_TRUE(Missing().empty());
  EXPECT_TRUE(MissingIndexWarnings(SiteSettings()).empty());
}

// The first new index covers (hits, canlook, title), as letter case does not matter and the extra
// articleid comes last. The second has canlook between typeid and articleid, and the third starts
// with url instead of nameid. So four indexes are dropped and three names stay missing.
TEST_F(CatalogueIndexesTest, AnIndexCountsByItsLeadingColumns) {
  Run("drop index learning_hits_title");
  Run("drop index learning_typeid_articleid");
  Run("drop index learning_typeid_articleid_title");
  Run("drop index movieurl_nameid");
  Run("create index by_hits on learning (HITS, canlook, Title, articleid)");  // serves (hits, ...)
  Run("create index by_type_look_id on learning (typeid, canlook, articleid)");  // does not
  Run("create index on_url on movieurl (url, nameid)");                 // does not
  // The comparison is exact, so the order in which MissingIndexes reports is checked along with
  // the names.
  EXPECT_EQ(Missing(), (std::vector<std::string>{"learning_typeid_articleid",
                                                  "learning_typeid_articleid_title",
                                                  "movieurl_nameid"}));

  const std::vector<std::string> warnings = MissingIndexWarnings(SiteSettings());
  // This has to stop the test on a mismatch, because elements 0 and 2 are read below.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("learning_typeid_articleid on learning (typeid, articleid)"),
            std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[2].find("`zelvo-catalogue index --config " + (dir_ / "site.toml").string() +
                             "`"),
            std::string::npos)
      << warnings[2];
}

// The folder exists but none.db does not, so the check has no catalogue to judge and must stay
// silent instead of listing every index.
TEST_F(CatalogueIndexesTest, ACatalogueThatCannotBeReadGivesNoWarning) {
  Settings settings = SiteSettings();
  settings.component.sqldatabase = (dir_ / "none.db").string();
  EXPECT_TRUE(MissingIndexWarnings(settings).empty());
}

// Runs the tool through the shell and replaces *output with what it wrote to standard output and
// standard error together. Returns the exit status, or -1 if the process did not exit normally.
// The process number in the file name keeps test programs running side by side from overwriting
// each other's output.
int RunCatalogueTool(const std::string& arguments, std::string* output) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("zelvo-index-out-" + std::to_string(::getpid())))
                               .string();
  // The arguments reach the shell as they are, so callers must put paths in single quotes
  // themselves.
  const std::string command =
      std::string(ZELVO_BIN_DIR) + "/zelvo-catalogue " + arguments + " >'" + file + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(file);
  output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CatalogueIndexesTest, ToolMakesWhatIsMissingAndOnlyThat) {
  Run("drop index learning_dateandtime");
  Run("drop index learning_best_articleid");
  std::string output;
  ASSERT_EQ(RunCatalogueTool("index '" + path_ + "'", &output), 0) << output;
  // The tool reports in its own order, not in the order of the drops: learning_dateandtime was
  // dropped first but is listed second.
  EXPECT_EQ(output,
            "made index learning_best_articleid on learning (best, articleid)\n"
            "made index learning_dateandtime on learning (dateandtime)\n");
  EXPECT_TRUE(Missing().empty());
  // A second run finds nothing to do and still succeeds, so the command can be repeated.
  ASSERT_EQ(RunCatalogueTool("index '" + path_ + "'", &output), 0) << output;
  EXPECT_EQ(output, path_ + " has every index the pages need\n");
  EXPECT_NE(RunCatalogueTool("index '" + (dir_ / "none.db").string() + "'", &output), 0);
}

// In a catalogue analysed for the query planner, an index made later is
// analysed too: without statistics of its own SQLite would take it for better
// than it is.
TEST_F(CatalogueIndexesTest, ToolAnalysesWhatItMakesInAnAnalysedCatalogue) {
  // ANALYZE records no statistics for an empty table, so the test needs rows before it.
  AddMovie(1, "英雄", "动作片");
  AddMovie(2, "卧虎藏龙", "动作片");
  Run("analyze");
  // Dropping an index also removes its rows from sqlite_stat1, so the row found at the end must
  // come from the tool's own run.
  Run("drop index learning_dateandtime");
  std::string output;
  ASSERT_EQ(RunCatalogueTool("index '" + path_ + "'", &output), 0) << output;
  EXPECT_FALSE(Run("select 1 from sqlite_stat1 where idx = 'learning_dateandtime'").rows.empty());
}

// A catalogue made before the hot lists' indexes held their titles: the new
// ones are made and the old ones they replace dropped, but not an index of
// the old name whose columns the new one does not lead with.
TEST_F(CatalogueIndexesTest, ToolReplacesTheHotListIndexesOfAnOlderCatalogue) {
  Run("drop index learning_typeid_hits_title");
  Run("drop index learning_hits_title");
  // (typeid, hits) is how the new (typeid, hits, canlook, title) begins, so the old index is
  // replaced. The next one, (title, hits), is not how (hits, canlook, title) begins, so it must
  // survive despite its old name.
  Run("create index learning_typeid_hits on learning (typeid, hits)");
  Run("create index learning_hits on learning (title, hits)");
  std::string output;
  ASSERT_EQ(RunCatalogueTool("index '" + path_ + "'", &output), 0) << output;
  EXPECT_EQ(output,
            "made index learning_typeid_hits_title on learning (typeid, hits, canlook, title)\n"
            "made index learning_hits_title on learning (hits, canlook, title)\n"
            "dropped index learning_typeid_hits, which a new one replaces\n");
  EXPECT_TRUE(Missing().empty());
  std::vector<std::string> names;
  for (const auto& row : Run("select name from pragma_index_list('learning') order by name").rows) {
    names.push_back(row[0].text());
  }
  // The names are read back from the file because the printed line alone would not prove that the
  // drop happened.
  EXPECT_EQ(std::count(names.begin(), names.end(), "learning_typeid_hits"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "learning_hits"), 1);
}

}  // namespace
}  // namespace zelvo
