/*
 * Reads an expected output from the source tree, after overwriting it with the actual text if the
 * environment asks for that.
 */
#include "tests/support/golden_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelvo::testing {

std::string GoldenText(const std::string& name, const std::string& actual) {
  const std::filesystem::path path = std::filesystem::path(ZELVO_SOURCE_DIR) / "tests/golden" / name;
  const char* update = std::getenv("ZELVO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    // The temporary stream closes with this statement, so the read below sees the complete text.
    std::ofstream(path, std::ios::binary) << actual;
  }
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace zelvo::testing
