// zelvo-catalogue's import, export and check on a PostgreSQL catalogue:
// export then import into an empty database gives the same rows, numbers
// given by the files leave the identities past them, and the index check
// reads the server's own index list.
#include <gtest/gtest.h>

#include "tests/postgres/postgres_server.h"

namespace zelvo::e2e {
namespace {

class CatalogueToolOnPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zelvo-pgtool-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A configuration reaching a new database of the shared server.
  std::string Config(PostgresServer& server, const std::string& suffix) {
    const fs::path file = folder_ / (suffix + ".toml");
    WriteFile(file, server.CatalogueSection(server.CreateDatabase(suffix)) + R"(
[site]
siteurl = "http://x/"
adscripturl = "http://x/js_ad/"
softsiteurl = "http://x/soft/"
)");
    return file.string();
  }

  ProgramResult Catalogue(std::vector<std::string> args) {
    args.insert(args.begin(), "zelvo-catalogue");
    return RunProgram(args, folder_);
  }

  fs::path folder_;
};

TEST_F(CatalogueToolOnPostgresTest, ExportImportRoundTripAndCheck) {
  PostgresServer server = PostgresServer::Shared();
  const std::string demo = Config(server, "demo"), copy = Config(server, "copy");
  ASSERT_EQ(Catalogue({"init", "--demo", "--config", demo}).status, 0);
  ASSERT_EQ(Catalogue({"init", "--config", copy}).status, 0);

  ProgramResult r = Catalogue({"export", "--config", demo, (folder_ / "a").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Catalogue({"import", "--config", copy, (folder_ / "a").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Catalogue({"export", "--config", copy, (folder_ / "b").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* table : {"type.csv", "learning.csv", "movieurl.csv"}) {
    EXPECT_EQ(Slurp(folder_ / "b" / table), Slurp(folder_ / "a" / table)) << table;
  }

  // The identities moved past the imported numbers.
  r = Catalogue({"add-category", "--config", copy, "新类别"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("added category 11"), std::string::npos) << r.out;

  r = Catalogue({"check", "--config", copy});
  EXPECT_EQ(r.out.find("cannot be listed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("no index"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zelvo::e2e
