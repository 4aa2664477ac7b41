// A small site for end-to-end tests: a fresh catalogue made by
// zelvo-catalogue, a configuration file beside it, rows put in by the test,
// and requests answered by zelvo-render, as a shell would run it.
#ifndef ZELVO_TESTS_SUPPORT_SITE_FIXTURE_H_
#define ZELVO_TESTS_SUPPORT_SITE_FIXTURE_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::testing {

// One row of `learning`; unset columns are written as SQL NULL where the
// optional is empty.
struct Movie {
  int articleid = 0;
  std::optional<std::string> title = "Movie";
  std::optional<std::string> category = "动作片";  // the `typeid` column
  std::optional<int> canlook = 0;
  std::optional<int> best = 0;
  std::optional<int> hits = 0;
  std::optional<std::string> dateandtime = "2024-05-01 10:20:30";
  std::optional<std::string> domurl = "admin/upimg/poster01.gif";
  std::optional<std::string> name = "演员甲";
  std::optional<std::string> content = "简介";
  std::optional<std::string> where = "香港";
  std::optional<int> howlong = 90;
  std::optional<int> softlevel = 3;
  std::optional<std::string> movietype = "rm";
  std::optional<int> onlinelook = 1;
};

// What zelvo-render wrote: the HTTP response, with the body turned from GBK
// back into UTF-8.
struct Rendered {
  int status = 0;
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string raw_body;  // the bytes as sent
  std::string body;      // UTF-8

  std::string Header(const std::string& name) const;
};

struct RenderOptions {
  std::string method;                 // empty: GET (POST when forms are given)
  std::vector<std::string> forms;     // "K=V"
  std::vector<std::string> cookies;   // "K=V"
  std::vector<std::string> headers;   // "Name: value"
  std::string run_under = {};         // a command put before zelvo-render ("setpriv ...")
};

class SiteFixture {
 public:
  // A catalogue with the four tables and no rows, and a configuration
  // (siteurl "http://site/", adscripturl "http://ads/", softsiteurl
  // "http://soft/") logging into the fixture's folder.
  SiteFixture();
  ~SiteFixture();

  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& config() const { return config_; }
  const std::filesystem::path& database() const { return database_; }

  // Runs SQL on the catalogue; fails the test on an error.
  void Sql(const std::string& sql);
  void AddCategory(const std::string& name);
  void AddMovie(const Movie& movie);
  void AddEpisode(int id, const std::string& nameid, const std::string& url);
  // A single integer the query gives (a count).
  long long Scalar(const std::string& sql);

  // Rewrites the configuration with extra TOML appended (page properties).
  void AppendConfig(const std::string& toml);
  // Points the configuration at a catalogue that cannot be opened.
  void BreakCatalogue();

  Rendered Render(const std::string& target, const RenderOptions& options = {}) const;

  // The error log's text; empty when there is none.
  std::string Log() const;

 private:
  void WriteConfig(const std::string& database) const;

  std::filesystem::path dir_, config_, database_;
  std::string extra_config_;
};

// Runs a command, returns its standard output; sets *exit_code when given.
std::string RunCommand(const std::string& command, int* exit_code = nullptr);

// Quotes text for the shell.
std::string ShellQuote(const std::string& text);

// The number of times needle occurs in haystack.
size_t CountOf(const std::string& haystack, const std::string& needle);

}  // namespace zelvo::testing

#endif  // ZELVO_TESTS_SUPPORT_SITE_FIXTURE_H_
