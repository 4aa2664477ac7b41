// The installed tree: `cmake --install` into a temporary prefix, the tree
// moved elsewhere, and the moved programs still find their library and serve
// the site from the example configuration.
#include <gtest/gtest.h>

#include <cstdlib>

#include "serve_harness.h"

namespace zelvo::e2e {
namespace {

TEST(InstallTest, AMovedInstalledTreeServesTheSite) {
  std::string pattern = (fs::temp_directory_path() / "zelvo-install-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const fs::path folder = pattern;
  struct Cleanup {
    fs::path folder;
    pid_t pid = -1;
    ~Cleanup() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        WaitExit(pid);
      }
      fs::remove_all(folder);
    }
  } cleanup{folder};

  const fs::path first = folder / "first", moved = folder / "elsewhere" / "zelvo";
  const std::string install = "cmake --install '" + std::string(ZELVO_BINARY_DIR) +
                              "' --prefix '" + first.string() + "' >'" +
                              (folder / "install.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << Slurp(folder / "install.log");
  fs::create_directories(moved.parent_path());
  fs::rename(first, moved);

  // Nothing may lead the programs to the build tree's library: the moved
  // library is registered into the registry the example configuration names.
  unsetenv("LD_LIBRARY_PATH");
  const char* registry = std::getenv("ZELVO_REGISTRY");
  const std::string saved_registry = registry ? registry : "";
  unsetenv("ZELVO_REGISTRY");
  struct RestoreRegistry {
    std::string value;
    ~RestoreRegistry() {
      if (!value.empty()) setenv("ZELVO_REGISTRY", value.c_str(), 1);
    }
  } restore{saved_registry};
  const std::string bin = (moved / "bin").string();
  const fs::path config = moved / "etc" / "zelvo_qx" / "site.toml";
  ProgramResult made = RunProgram(
      {bin + "/zelvo-catalogue", "init", "--demo",
       (moved / "var" / "lib" / "zelvo_qx" / "catalogue.db").string()},
      folder);
  ASSERT_EQ(made.status, 0) << made.err;
  ProgramResult registered = RunProgram(
      {bin + "/zelvo-regsvr", "--config", config.string(), (moved / "lib" / "libzelvo_qx.so").string()},
      folder);
  ASSERT_EQ(registered.status, 0) << registered.err;
  ProgramResult checked = RunProgram({bin + "/zelvo-serve", "--check", "--config", config.string()}, folder);
  ASSERT_EQ(checked.status, 0) << checked.err;

  cleanup.pid = Spawn({bin + "/zelvo-serve", "--config", config.string(), "--listen",
                       "127.0.0.1:0"},
                      folder / "serve.out", folder / "serve.err");
  ASSERT_GT(cleanup.pid, 0);
  const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
  std::smatch match;
  std::string err;
  for (int i = 0; i < 2000 && !std::regex_search(err = Slurp(folder / "serve.err"), match, listening);
       ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(std::regex_search(err, match, listening)) << err;
  const auto port = static_cast<unsigned short>(std::stoi(match[1]));

  for (const std::string target : {"/", "/allmovie.asp", "/indeximg/DefaultSkin.css"}) {
    HttpClient client(port);
    ASSERT_TRUE(client.Send(HttpClient::Get(target)));
    const std::optional<Response> response = client.Read();
    ASSERT_TRUE(response) << target;
    EXPECT_EQ(response->result_int(), 200) << target;
    EXPECT_FALSE(response->body().empty()) << target;
  }
  // The pages' error log goes to the installed log folder.
  EXPECT_TRUE(fs::is_directory(moved / "var" / "log" / "zelvo_qx"));
}

}  // namespace
}  // namespace zelvo::e2e
