/*
 * Builds a throwaway site in a temporary folder and drives it through the real programs. The
 * constructor has zelvo-catalogue create the database, then writes the configuration that points
 * to it. The helpers fill the tables over short SQLite connections of their own, and Render starts
 * a new zelvo-render process that reads the configuration and prints a response, which is split
 * into status, headers and body. The programs and the tests thus share state only through the
 * files in that folder.
 */
#include "tests/support/site_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "values/gbk.h"

namespace zelvo::testing {
namespace {

// create_directory returns false when the name is already taken, so the loop draws another; other
// errors throw.
std::filesystem::path MakeTempDir() {
  std::random_device rd;
  for (;;) {
    auto dir = std::filesystem::temp_directory_path() /
               ("zelvo-test-" + std::to_string(rd()) + std::to_string(rd()));
    if (std::filesystem::create_directory(dir)) return dir;
  }
}

// An empty optional becomes SQL NULL, which is not the same as an empty text. SQLITE_TRANSIENT
// makes SQLite copy the text.
void Bind(sqlite3_stmt* st, int index, const std::optional<std::string>& v) {
  if (v) {
    sqlite3_bind_text(st, index, v->c_str(), -1, SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(st, index);
  }
}

void Bind(sqlite3_stmt* st, int index, const std::optional<int>& v) {
  if (v) {
    sqlite3_bind_int(st, index, *v);
  } else {
    sqlite3_bind_null(st, index);
  }
}

}  // namespace

// Render stores the names in lower case. An absent header reads like an empty one.
std::string Rendered::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string RunCommand(const std::string& command, int* exit_code) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 65536> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  // A command ended by a signal has no exit status and is reported as -1.
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Matches don't overlap: "aa" is found once in "aaa". The needle must not be empty, since the
// search advances by its length.
size_t CountOf(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t pos = 0; (pos = haystack.find(needle, pos)) != std::string::npos;
       pos += needle.size()) {
    ++n;
  }
  return n;
}

SiteFixture::SiteFixture() : dir_(MakeTempDir()) {
  config_ = dir_ / "site.toml";
  database_ = dir_ / "catalogue.db";
  int rc = 0;
  // Standard error is merged in so that a failed init shows its reason in the message below.
  const std::string out = RunCommand(std::string(ZELVO_BIN_DIR) + "/zelvo-catalogue init " +
                                         ShellQuote(database_.string()) + " 2>&1",
                                     &rc);
  EXPECT_EQ(rc, 0) << out;
  WriteConfig(database_.string());
}

SiteFixture::~SiteFixture() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// Rewrites the whole file each time. The extra text comes last, so keys in it without a table
// heading of their own fall under [component].
void SiteFixture::WriteConfig(const std::string& database) const {
  std::ofstream f(config_);
  f << "[catalogue]\nbackend = \"sqlite\"\nsqlserver = \"\"\nsqluid = \"\"\nsqlpwd = \"\"\n"
    << "sqldatabase = \"" << database << "\"\n"
    << "[site]\nsiteurl = \"http://site/\"\nadscripturl = \"http://ads/\"\n"
    << "softsiteurl = \"http://soft/\"\nroot = \"" << ZELVO_SOURCE_DIR << "/site\"\n"
    << "[component]\nlogdir = \"" << dir_.string() << "\"\n"
    << extra_config_;
}

void SiteFixture::AppendConfig(const std::string& toml) {
  // Additions pile up over several calls. The rewrite names the real database again, which undoes
  // an earlier BreakCatalogue.
  extra_config_ += toml;
  WriteConfig(database_.string());
}

// SQLite creates a missing file but not a missing folder, so this path can't be opened. The real
// database stays as it is, and Sql and Scalar still reach it.
void SiteFixture::BreakCatalogue() { WriteConfig((dir_ / "missing" / "none.db").string()); }

void SiteFixture::Sql(const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
  sqlite3_free(err);
  sqlite3_close(db);
}

// Gives the first column of the first row, or -1 when the statement fails or finds no row. A NULL
// there reads as 0.
long long SiteFixture::Scalar(const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(database_.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    v = sqlite3_column_int64(st, 0);
  }
  // The statement goes before the connection, because sqlite3_close refuses to close while one is
  // still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

void SiteFixture::AddCategory(const std::string& name) {
  sqlite3* db = nullptr;
  sqlite3_open(database_.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "insert into type (type) values (?)", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void SiteFixture::AddMovie(const Movie& m) {
  sqlite3* db = nullptr;
  sqlite3_open(database_.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  // The quotes around where are needed because it is an SQL keyword. The bind numbers below follow
  // this column list, so a new column needs a placeholder and a bind at the same position.
  const char* sql =
      "insert into learning (articleid, title, typeid, canlook, best, hits, dateandtime, domurl, "
      "name, content, \"where\", howlong, softlevel, movietype, onlinelook) "
      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_bind_int(st, 1, m.articleid);
  Bind(st, 2, m.title);
  Bind(st, 3, m.category);
  Bind(st, 4, m.canlook);
  Bind(st, 5, m.best);
  Bind(st, 6, m.hits);
  Bind(st, 7, m.dateandtime);
  Bind(st, 8, m.domurl);
  Bind(st, 9, m.name);
  Bind(st, 10, m.content);
  Bind(st, 11, m.where);
  Bind(st, 12, m.howlong);
  Bind(st, 13, m.softlevel);
  Bind(st, 14, m.movietype);
  Bind(st, 15, m.onlinelook);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void SiteFixture::AddEpisode(int id, const std::string& nameid, const std::string& url) {
  sqlite3* db = nullptr;
  sqlite3_open(database_.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "insert into movieurl (ID, nameid, url) values (?,?,?)", -1, &st,
                     nullptr);
  sqlite3_bind_int(st, 1, id);
  sqlite3_bind_text(st, 2, nameid.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, url.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

Rendered SiteFixture::Render(const std::string& target, const RenderOptions& options) const {
  // run_under goes in unquoted, so it may be a command with arguments of its own; the target and
  // each form, cookie and header are quoted to stay one argument.
  std::string cmd = options.run_under;
  if (!cmd.empty()) cmd += ' ';
  cmd += std::string(ZELVO_BIN_DIR) + "/zelvo-render --config " + ShellQuote(config_.string());
  if (!options.method.empty()) cmd += " --method " + options.method;
  for (const auto& f : options.forms) cmd += " --form " + ShellQuote(f);
  for (const auto& c : options.cookies) cmd += " --cookie " + ShellQuote(c);
  for (const auto& h : options.headers) cmd += " --header " + ShellQuote(h);
  cmd += " " + ShellQuote(target);
  int rc = 0;
  const std::string out = RunCommand(cmd, &rc);
  EXPECT_EQ(rc, 0) << "zelvo-render failed for " << target;

  Rendered r;
  const size_t head_end = out.find("\r\n\r\n");
  // Without the blank line that ends the headers, the caller gets a default Rendered.
  if (head_end == std::string::npos) return r;
  std::istringstream head(out.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  // In "HTTP/1.1 200 OK" the code stands at positions 9 to 11.
  if (line.size() > 12) r.status = std::stoi(line.substr(9, 3));
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    // tolower is undefined for negative values, which a plain char can hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    r.headers.emplace(name, value);
  }
  // Skips the four bytes of the blank line. raw_body keeps the bytes as sent, for tests that
  // depend on the encoding.
  r.raw_body = out.substr(head_end + 4);
  r.body = DecodeGbk(r.raw_body);
  return r;
}

// WriteConfig sets logdir to this folder. Before anything is logged there is no file, and the
// result is empty.
std::string SiteFixture::Log() const {
  std::ifstream f(dir_ / "QuillonLog.Log", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace zelvo::testing
