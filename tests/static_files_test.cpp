// Serving the site's own files: types, dates, conditional GET, methods.
#include "server/static_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "server/content_types.h"
#include "server/http_date.h"

namespace zelvo {
namespace {

// Checks how a name maps to a content type, then how files under a root folder are answered. The
// first test calls ContentTypeFor directly. The others share a fixture that builds a fresh folder
// with one stylesheet and one dot file, and hand requests straight to StaticFiles without a
// socket. SetUp dates the stylesheet back before any request, since the date checks compare
// against that time.
TEST(ContentTypesTest, ByExtensionWithoutRegardToCase) {
  // Only the text types carry a charset. The last rows reach the default type: no extension, an
  // unknown one, and a dot that belongs to the folder, so "folder.gif/file" must not become
  // image/gif.
  const std::pair<const char*, const char*> cases[] = {
      {"indeximg/DefaultSkin.css", "text/css; charset=gb2312"},
      {"js_ad/movie_1.js", "text/javascript; charset=gb2312"},
      {"help.htm", "text/html; charset=gb2312"},
      {"index.html", "text/html; charset=gb2312"},
      {"indeximg/top1.gif", "image/gif"},
      {"img/1STAR.GIF", "image/gif"},
      {"admin/upimg/1.jpg", "image/jpeg"},
      {"a.JPEG", "image/jpeg"},
      {"a.png", "image/png"},
      {"favicon.ico", "image/x-icon"},
      {"indeximg/pixviewer.swf", "application/x-shockwave-flash"},
      {"BoBo_ActiveX_V2.exe", "application/octet-stream"},
      {"BoBo_ActiveX_V2.ocx", "application/octet-stream"},
      {"test.rpm", "audio/x-pn-realaudio-plugin"},
      {"README", "application/octet-stream"},
      {"archive.unknown", "application/octet-stream"},
      {"folder.gif/file", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(ContentTypeFor(name), type) << name;
}

class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string. If it fails, the assertion
    // leaves SetUp with root_ still empty and TearDown removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "indeximg");
    // The temporary stream closes at the end of the statement, so its 18 bytes are on disk before
    // the time is set below; a later flush would move the time forward again.
    std::ofstream(root_ / "indeximg" / "DefaultSkin.css") << "body { margin: 0 }";
    std::ofstream(root_ / ".secret") << "hidden";
    // With the file a day old, the date one hour later that ConditionalGet sends still lies in the
    // past.
    std::filesystem::last_write_time(
        root_ / "indeximg" / "DefaultSkin.css",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    modified_ = Modified();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The file clock may count from another epoch than the system clock, so the file's age is taken
  // on the first and applied to the second. The two now() readings differ slightly, which can
  // shift the result across a second.
  std::time_t Modified() const {
    const auto since = std::filesystem::last_write_time(root_ / "indeximg" / "DefaultSkin.css") -
                       std::filesystem::file_time_type::clock::now() +
                       std::chrono::system_clock::now();
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(since));
  }

  // Builds an HTTP/1.1 request and a new StaticFiles for each call, so nothing carries over
  // between calls. A null if_modified_since leaves the header out.
  HttpResponse Serve(const char* path, http::verb verb = http::verb::get,
                     const char* if_modified_since = nullptr) const {
    HttpRequest request(verb, path, 11);
    if (if_modified_since) request.set(http::field::if_modified_since, if_modified_since);
    return StaticFiles(root_).Serve(request, path);
  }

  std::filesystem::path root_;
  std::time_t modified_ = 0;
};

TEST_F(StaticFilesTest, ServesTheFileWithTypeLengthAndLastModified) {
  const HttpResponse res = Serve("/indeximg/DefaultSkin.css");
  EXPECT_EQ(res.result(), http::status::ok);
  EXPECT_EQ(res.body().Flat(), "body { margin: 0 }");
  EXPECT_EQ(res[http::field::content_type], "text/css; charset=gb2312");
  EXPECT_EQ(res[http::field::content_length], "18");
  const auto last_modified = ParseHttpDate(res[http::field::last_modified]);
  ASSERT_TRUE(last_modified);
  // One second of slack covers the two clock readings in Modified().
  EXPECT_LE(std::abs(*last_modified - modified_), 1);
}

TEST_F(StaticFilesTest, HeadHasTheHeadersButNoBody) {
  const HttpResponse res = Serve("/indeximg/DefaultSkin.css", http::verb::head);
  EXPECT_EQ(res.result(), http::status::ok);
  EXPECT_EQ(res[http::field::content_length], "18");
  EXPECT_TRUE(res.body().empty());
}

TEST_F(StaticFilesTest, ConditionalGet) {
  // Copied into a string because the field's text belongs to a response that ends with this
  // statement. The server's own date is the base, as modified_ may be a second off and would blur
  // the one-second step below.
  const std::string last_modified(Serve("/indeximg/DefaultSkin.css")[http::field::last_modified]);
  const std::string earlier = FormatHttpDate(*ParseHttpDate(last_modified) - 1);
  const std::string later = FormatHttpDate(*ParseHttpDate(last_modified) + 3600);

  const HttpResponse same = Serve("/indeximg/DefaultSkin.css", http::verb::get, last_modified.c_str());
  EXPECT_EQ(same.result(), http::status::not_modified);
  EXPECT_TRUE(same.body().empty());
  EXPECT_EQ(same[http::field::last_modified], last_modified);
  EXPECT_EQ(Serve("/indeximg/DefaultSkin.css", http::verb::get, later.c_str()).result(),
            http::status::not_modified);
  EXPECT_EQ(Serve("/indeximg/DefaultSkin.css", http::verb::get, earlier.c_str()).result(),
            http::status::ok);
  // A date that cannot be parsed is ignored and the file is sent in full.
  EXPECT_EQ(Serve("/indeximg/DefaultSkin.css", http::verb::get, "not a date").result(),
            http::status::ok);
}

TEST_F(StaticFilesTest, OnlyGetAndHead) {
  for (http::verb verb : {http::verb::post, http::verb::put, http::verb::delete_,
                          http::verb::options}) {
    const HttpResponse res = Serve("/indeximg/DefaultSkin.css", verb);
    EXPECT_EQ(res.result(), http::status::method_not_allowed) << http::to_string(verb);
    EXPECT_EQ(res[http::field::allow], "GET, HEAD");
  }
}

TEST_F(StaticFilesTest, FoldersHiddenAndAbsentFilesAreNotFound) {
  // "/.secret" exists on disk, so its 404 comes from the leading dot and not from absence.
  for (const char* path : {"/indeximg", "/indeximg/", "/.secret", "/missing.gif", "/../x"}) {
    EXPECT_EQ(Serve(path).result(), http::status::not_found) << path;
  }
}

TEST_F(StaticFilesTest, AMissingRootServesNothing) {
  HttpRequest request(http::verb::get, "/indeximg/DefaultSkin.css", 11);
  // Built by hand because Serve() is bound to root_, where this same path is found.
  EXPECT_EQ(StaticFiles(root_ / "absent").Serve(request, "/indeximg/DefaultSkin.css").result(),
            http::status::not_found);
}

}  // namespace
}  // namespace zelvo
