// Which request paths may name a site file, and that no resolved file lies
// outside the root.
#include "server/site_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace zelvo {
namespace {

// Checks the way from a request to a file in two steps. SafeRelativePath gets the request text
// alone and yields a relative path or nothing; ResolveSiteFile also looks at the disk, so it runs
// on a temporary tree with links in it. Request text cannot show where a link leads, which is why
// the second step has refusals of its own.
struct PathCase {
  const char* request_path;
  const char* relative;  // nullptr: refused
};

class SafeRelativePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SafeRelativePathTest, MapsOrRefuses) {
  const PathCase& c = GetParam();
  const auto relative = SafeRelativePath(c.request_path);
  if (c.relative) {
    ASSERT_TRUE(relative.has_value()) << c.request_path;
    EXPECT_EQ(relative->string(), c.relative);
  } else {
    // The text after << is built only when the check fails, that is when a path exists, so the
    // dereference does not touch an empty optional.
    EXPECT_FALSE(relative.has_value()) << c.request_path << " gave " << relative->string();
  }
}

// Escaped dots count like plain ones, so %2e%2e is refused, while a..b.gif passes because its dots
// are not a whole part. Plain double slashes merge, but an escaped slash is refused even without
// dots, as in /%2fetc/passwd.
INSTANTIATE_TEST_SUITE_P(
    Paths, SafeRelativePathTest,
    ::testing::Values(
        PathCase{"/help.htm", "help.htm"},
        PathCase{"/indeximg/top1.gif", "indeximg/top1.gif"},
        PathCase{"/img/1STAR.GIF", "img/1STAR.GIF"},
        PathCase{"/indeximg//top1.gif", "indeximg/top1.gif"},
        PathCase{"/a%20b.gif", "a b.gif"},
        PathCase{"/%E5%B9%BF.gif", "\xE5\xB9\xBF.gif"},
        PathCase{"/a..b.gif", "a..b.gif"},
        // leaving the root
        PathCase{"/../etc/passwd", nullptr},
        PathCase{"/indeximg/../../etc/passwd", nullptr},
        PathCase{"/%2e%2e/etc/passwd", nullptr},
        PathCase{"/%2E%2E/etc/passwd", nullptr},
        PathCase{"/.%2e/etc/passwd", nullptr},
        PathCase{"/indeximg/%2e%2e%2f%2e%2e%2fetc/passwd", nullptr},
        PathCase{"/..%2fetc%2fpasswd", nullptr},
        PathCase{"/indeximg%2f..%2f..%2fetc%2fpasswd", nullptr},
        PathCase{"/..%5c..%5cetc%5cpasswd", nullptr},
        PathCase{"/indeximg\\..\\..\\etc\\passwd", nullptr},
        PathCase{"/%2fetc/passwd", nullptr},
        // bytes no file name holds
        PathCase{"/help.htm%00.gif", nullptr},
        PathCase{"/help%0a.htm", nullptr},
        PathCase{"/help%7f.htm", nullptr},
        // malformed escapes
        PathCase{"/help%2.htm", nullptr},
        PathCase{"/help.htm%", nullptr},
        PathCase{"/help%zz.htm", nullptr},
        // hidden files, the current folder, folders
        PathCase{"/.git/config", nullptr},
        PathCase{"/indeximg/.htaccess", nullptr},
        PathCase{"/%2egit/config", nullptr},
        PathCase{"/./help.htm", nullptr},
        PathCase{"/indeximg/", nullptr},
        PathCase{"/", nullptr},
        PathCase{"//", nullptr},
        PathCase{"", nullptr},
        PathCase{"help.htm", nullptr},
        PathCase{"http://host/help.htm", nullptr}));

// root/ holds files, a link to a file inside and links pointing out of it;
// the secret lies beside the root.
class ResolveSiteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-path-XXXXXX").string();
    // mkdtemp writes the real name over the six X characters in place, so pattern must be writable
    // and is read afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "root";
    std::filesystem::create_directories(root_ / "indeximg");
    std::filesystem::create_directories(base_ / "outside");
    std::ofstream(root_ / "help.htm") << "help";
    std::ofstream(root_ / "indeximg" / "top1.gif") << "GIF89a";
    std::ofstream(base_ / "secret.txt") << "secret";
    std::ofstream(base_ / "outside" / "x.gif") << "x";
    std::filesystem::create_symlink(root_ / "help.htm", root_ / "alias.htm");
    std::filesystem::create_symlink(base_ / "secret.txt", root_ / "secret.txt");
    std::filesystem::create_symlink(base_ / "outside", root_ / "out");
    // A relative target is read from the link's own folder: from root/indeximg, two steps up is
    // base_, where the secret lies.
    std::filesystem::create_symlink("../../secret.txt", root_ / "indeximg" / "up.gif");
    // Resolved files come back with links followed, so the expected paths need the same form, or a
    // temporary folder that is itself a link would break the comparisons.
    root_ = std::filesystem::canonical(root_);
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  std::optional<std::filesystem::path> Resolve(const char* path) const {
    return ResolveSiteFile(root_, path);
  }

  std::filesystem::path base_, root_;
};

TEST_F(ResolveSiteFileTest, FindsFilesAndLinksInsideTheRoot) {
  EXPECT_EQ(Resolve("/help.htm"), root_ / "help.htm");
  EXPECT_EQ(Resolve("/indeximg/top1.gif"), root_ / "indeximg" / "top1.gif");
  // A link inside the root comes back as the file it points to, not under the link's name.
  EXPECT_EQ(Resolve("/alias.htm"), root_ / "help.htm");
}

TEST_F(ResolveSiteFileTest, RefusesLinksOutOfTheRoot) {
  EXPECT_FALSE(Resolve("/secret.txt"));
  // Here the last part is an ordinary file; the link is the folder above it.
  EXPECT_FALSE(Resolve("/out/x.gif"));
  EXPECT_FALSE(Resolve("/indeximg/up.gif"));
}

TEST_F(ResolveSiteFileTest, RefusesFoldersAndAbsentFiles) {
  EXPECT_FALSE(Resolve("/indeximg"));
  EXPECT_FALSE(Resolve("/missing.gif"));
  EXPECT_FALSE(Resolve("/help.htm/x"));
}

TEST_F(ResolveSiteFileTest, AnEmptyRootServesNothing) {
  // Joined to an empty root, help.htm would be a path relative to the working directory.
  EXPECT_FALSE(ResolveSiteFile({}, "/help.htm"));
}

}  // namespace
}  // namespace zelvo
