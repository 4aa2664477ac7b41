// Every test process registers the component it was built with into a
// registry folder of its own and points ZELVO_REGISTRY at it (the programs
// the tests start inherit it), so that no test depends on a registration
// left by an earlier run or by the user.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "component/registration.h"

namespace {

class RegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // Readable by all, for the tests that run a program as another user.
    std::filesystem::permissions(folder_, std::filesystem::perms(0755));
    setenv("ZELVO_REGISTRY", folder_.c_str(), 1);
    zelvo::RegisterComponent(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

 private:
  std::filesystem::path folder_;
};

[[maybe_unused]] const ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

}  // namespace
