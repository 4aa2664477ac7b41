// zelvo-regsvr as an operator runs it: register, list, unregister, the
// library's version information, and the failures it reports.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/site_fixture.h"

namespace zelvo::testing {
namespace {

namespace fs = std::filesystem;

// Runs zelvo-regsvr through the shell with a registry folder private to the test process, and
// checks its exit code together with its merged stdout and stderr. SetUp removes the folder
// without creating it, so registering has to create it and a test can tell from its absence that
// nothing was registered. The last test also runs zelvo-render on the same registry to see what a
// program makes of the registration.
class RegsvrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the name, so leftovers are removed first.
    folder_ = fs::temp_directory_path() / ("zelvo-regsvr-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs zelvo-regsvr with its registry in folder_; stdout and stderr together.
  std::string Regsvr(const std::string& args, int* rc) const {
    // The variable is set for this one command, leaving the test's own environment alone. The
    // arguments reach the shell as given, so callers must quote paths themselves.
    return RunCommand("ZELVO_REGISTRY=" + ShellQuote(folder_.string()) + " " + ZELVO_BIN_DIR +
                          "/zelvo-regsvr " + args + " 2>&1",
                      rc);
  }

  fs::path folder_;
};

TEST_F(RegsvrTest, RegistersListsAndUnregisters) {
  int rc = -1;
  std::string out = Regsvr(ShellQuote(ZELVO_LIBRARY), &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("DllRegisterServer in"), std::string::npos) << out;
  // Registering over an existing registration must succeed, and since stderr is merged in, the
  // empty result rules out warnings as well.
  EXPECT_EQ(Regsvr("-s " + ShellQuote(ZELVO_LIBRARY), &rc), "");  // again, quietly
  EXPECT_EQ(rc, 0);

  out = Regsvr("--list", &rc);
  EXPECT_EQ(rc, 0);
  // The listing shows the resolved path of the library, so the expected one goes through
  // fs::canonical; a symbolic link in ZELVO_LIBRARY would otherwise make the texts differ.
  EXPECT_EQ(CountOf(out, std::string("\tApartment\t") + fs::canonical(ZELVO_LIBRARY).string()), 8u)
      << out;
  EXPECT_NE(out.find("zelvo_qx.Class6\t{2C8A7A23-93DE-4E02-B5F5-59455A36E36E}"), std::string::npos);

  out = Regsvr("-u " + ShellQuote(ZELVO_LIBRARY), &rc);
  EXPECT_EQ(rc, 0) << out;
  // Unregistering empties the folder but leaves it in place, as is_empty throws for a path that
  // does not exist.
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_EQ(CountOf(Regsvr("--list", &rc), "zelvo_qx.Class"), 0u);
}

TEST_F(RegsvrTest, PrintsTheVersionInformationOfTheFile) {
  int rc = -1;
  const std::string out = Regsvr("--version " + ShellQuote(ZELVO_LIBRARY), &rc);
  EXPECT_EQ(rc, 0) << out;
  // The whole output is compared, so the order of the lines and the empty OLESelfRegister value
  // count too.
  EXPECT_EQ(out,
            "FixedFileVersion: 1.0.0.0\nFixedProductVersion: 1.0.0.0\nFileVersion: 1.00\n"
            "ProductVersion: 1.00\nProductName: zelvo_qx\nInternalName: zelvo_qx\n"
            "OriginalFilename: zelvo_qx.dll\nOLESelfRegister: \n");
  EXPECT_FALSE(fs::exists(folder_));  // read from the file: nothing ran, nothing registered
}

TEST_F(RegsvrTest, FailuresAreNamedAndExitNonZero) {
  // A file that exists and can be read but holds no version information, which sets that failure
  // apart from a file that cannot be read.
  const std::string not_a_component = std::string(ZELVO_BIN_DIR) + "/zelvo-regsvr";
  // The -s row shows that the quiet option does not suppress errors.
  const struct {
    std::string args;
    std::string expected;
  } cases[] = {
      {"/no/such/libzelvo_qx.so", "cannot load /no/such/libzelvo_qx.so"},
      {"-s /no/such/libzelvo_qx.so", "cannot load"},
      {"--version " + not_a_component, "carries no version information"},
      {"--version /no/such/file.so", "cannot read /no/such/file.so"},
      {"", "give the LIBRARY"},
  };
  for (const auto& c : cases) {
    // Starts at 0, so the non-zero value expected below must come from the command.
    int rc = 0;
    const std::string out = Regsvr(c.args, &rc);
    EXPECT_NE(rc, 0) << c.args;
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.args << ": " << out;
  }
  // A file that is no component at all.
  fs::create_directories(folder_);
  int rc = 0;
  // The maths library loads without trouble, so the run gets past loading and fails on the missing
  // entry point.
  const std::string out = Regsvr("/lib/x86_64-linux-gnu/libm.so.6", &rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("has no DllRegisterServer"), std::string::npos) << out;
}

TEST_F(RegsvrTest, ACopyRegistersItsOwnPathAndTheProgramsRefuseIt) {
  // Placed beside folder_ rather than in it, so the registry holds nothing but registrations;
  // TearDown does not cover it, hence the removal at the end.
  const fs::path copy = folder_.parent_path() / ("zelvo-regsvr-copy-" + std::to_string(::getpid()));
  fs::create_directories(copy);
  fs::copy_file(ZELVO_LIBRARY, copy / "libzelvo_qx.so", fs::copy_options::overwrite_existing);
  int rc = -1;
  std::string out = Regsvr(ShellQuote((copy / "libzelvo_qx.so").string()), &rc);
  ASSERT_EQ(rc, 0) << out;
  // All eight entries must name the copy, not the library it was copied from.
  EXPECT_EQ(CountOf(Regsvr("--list", &rc), (copy / "libzelvo_qx.so").string()), 8u);

  // The pages share the programs' own request objects, so only the library
  // the programs run with may serve them.
  SiteFixture site;
  // Registering the copy succeeded, so the refusal has to come when zelvo-render compares the
  // registered file with its own library.
  out = RunCommand("ZELVO_REGISTRY=" + ShellQuote(folder_.string()) + " " + ZELVO_BIN_DIR +
                       "/zelvo-render --config " + ShellQuote(site.config().string()) +
                       " /allmovie.asp 2>&1",
                   &rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("is another file than the component library this program runs with"),
            std::string::npos)
      << out;
  fs::remove_all(copy);
}

}  // namespace
}  // namespace zelvo::testing
