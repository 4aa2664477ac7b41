// What every program promises an operator: --version, one exit status for a
// configuration it refuses, and zelvo-serve --check telling a sound
// configuration and catalogue from a broken one.
#include <gtest/gtest.h>

#include "host/settings.h"
#include "serve_harness.h"

namespace zelvo::e2e {
namespace {

// Runs the built programs the way an operator would and judges them by exit status and by what
// they print on stdout and stderr. Each test gets its own temporary folder from SetUp; where a
// configuration is needed, Config writes site.toml there, and Run passes the folder to RunProgram
// along with the arguments. The catalogue tests create catalogue.db in that same folder, which is
// where the configuration's bare file name must lead.
class ProgramContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six trailing X characters in place, so the pattern has to be a writable
    // string and folder_ can take its value only after the call.
    std::string pattern = (fs::temp_directory_path() / "zelvo-contract-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Config(const std::string& siteurl, const std::string& database) {
    const fs::path file = folder_ / "site.toml";
    // The raw string closes and reopens around the two arguments, which enter the TOML unescaped;
    // a quote or backslash in either would change the file's syntax.
    WriteFile(file, R"([catalogue]
sqlserver = ""
sqluid = ""
sqlpwd = ""
sqldatabase = ")" + database + R"("
[site]
siteurl = ")" + siteurl + R"("
adscripturl = "http://x/js_ad/"
softsiteurl = "http://x/soft/"
)");
    return file;
  }

  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(args, folder_); }

  fs::path folder_;
};

TEST_F(ProgramContractTest, EveryProgramAnswersVersion) {
  for (const char* program : {"zelvo-serve", "zelvo-render", "zelvo-catalogue", "zelvo-regsvr"}) {
    const ProgramResult r = Run({program, "--version"});
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_NE(r.out.find(std::string(program) + " "), std::string::npos) << r.out;
  }
}

TEST_F(ProgramContractTest, EveryProgramRefusesABadConfigurationWithOneStatus) {
  const std::string bad = Config("http://no-slash", "catalogue.db").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"zelvo-serve", "--config", bad},
        {"zelvo-serve", "--check", "--config", bad},
        {"zelvo-render", "--config", bad, "/allmovie.asp"},
        {"zelvo-catalogue", "check", "--config", bad},
        {"zelvo-regsvr", "--config", bad, "--list"}}) {
    const ProgramResult r = Run(args);
    EXPECT_EQ(r.status, kConfigurationErrorExit) << args[0] << " " << args[1] << "\n" << r.err;
    EXPECT_NE(r.err.find("site.siteurl: must end with \"/\""), std::string::npos) << r.err;
  }
}

TEST_F(ProgramContractTest, CheckTriesTheCatalogue) {
  // No catalogue.db exists yet, so the first check must exit with 1. The same configuration passes
  // after init, which pins the difference on the catalogue alone.
  const std::string config = Config("http://x/", "catalogue.db").string();
  ProgramResult r = Run({"zelvo-serve", "--check", "--config", config});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the catalogue does not answer"), std::string::npos) << r.err;

  ASSERT_EQ(Run({"zelvo-catalogue", "init", (folder_ / "catalogue.db").string()}).status, 0);
  r = Run({"zelvo-serve", "--check", "--config", config});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the catalogue answers"), std::string::npos) << r.err;
}

TEST_F(ProgramContractTest, CheckLoadsThePageClassesFromTheRegistry) {
  // The catalogue is made first so that its absence cannot be the reason for the non-zero status
  // expected below.
  ASSERT_EQ(Run({"zelvo-catalogue", "init", (folder_ / "catalogue.db").string()}).status, 0);
  const std::string config = Config("http://x/", "catalogue.db").string();
  const fs::path empty = folder_ / "empty";
  fs::create_directories(empty);
  // Copied into a string before setenv changes the variable, since the pointer from getenv may not
  // survive that.
  const std::string registered = getenv("ZELVO_REGISTRY");
  setenv("ZELVO_REGISTRY", empty.c_str(), 1);
  const ProgramResult r = Run({"zelvo-serve", "--check", "--config", config});
  // Restored before the expectations, so later tests in this process find the original registry
  // again.
  setenv("ZELVO_REGISTRY", registered.c_str(), 1);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("is not registered in the registry folder " + empty.string()),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zelvo::e2e
