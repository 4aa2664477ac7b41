// A PostgreSQL server for the tests, run by tests/postgres/private_postgres.sh:
// the test run's own (its folder named by ZELVO_TEST_POSTGRES, started and
// stopped by the CTest fixture around these tests), or one a test starts in
// a folder of its own and that is stopped when the object goes.
//
// Each test makes databases of its own on it, so tests can run side by side.
// The server's password goes to the programs the test runs through
// ZELVO_SQLPWD, never into a file the test writes.
#ifndef ZELVO_TESTS_POSTGRES_POSTGRES_SERVER_H_
#define ZELVO_TESTS_POSTGRES_POSTGRES_SERVER_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/database.h"
#include "tests/serve_harness.h"

namespace zelvo::e2e {

// The [site] and [component] sections of a configuration, to follow a
// [catalogue] section: the site in the folder "site", the log in ".".
inline constexpr const char* kSiteSections = R"(
[site]
siteurl = "http://127.0.0.1:8080/"
adscripturl = "http://127.0.0.1:8080/js_ad/"
softsiteurl = "http://127.0.0.1:8080/soft/"
root = "site"

[component]
logdir = "."
)";

class PostgresServer {
 public:
  // The test run's server.
  static PostgresServer Shared() {
    const char* folder = std::getenv("ZELVO_TEST_POSTGRES");
    if (!folder) throw std::runtime_error("ZELVO_TEST_POSTGRES names no server (run through ctest)");
    return PostgresServer(folder, false);
  }

  // A server of the test's own in folder, started now.
  static std::unique_ptr<PostgresServer> StartOwn(const fs::path& folder) {
    std::unique_ptr<PostgresServer> server(new PostgresServer(folder, true));
    server->Script("fresh");
    server->UsePassword();
    return server;
  }

  ~PostgresServer() {
    if (own_) std::system((Command("stop") + " >/dev/null 2>&1").c_str());
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  void Halt() { Script("halt"); }
  void Start() { Script("start"); }

  // A new empty database named after the running test and suffix.
  std::string CreateDatabase(const std::string& suffix = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name() + suffix;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? std::tolower(c) : '_';
    Script("createdb", name);
    return name;
  }

  // The [catalogue] section of a configuration that reaches database.
  std::string CatalogueSection(const std::string& database, const std::string& extra = "") const {
    return "[catalogue]\nbackend = \"odbc\"\ndriver = \"PostgreSQL Unicode\"\n"
           "sqlserver = \"127.0.0.1\"\nport = " + Port() + "\nsqluid = \"postgres\"\n"
           "sqlpwd = \"\"\nsqldatabase = \"" + database + "\"\n" + extra;
  }

  // A handle on database, for reading what the pages wrote.
  std::unique_ptr<DatabaseHandle> Open(const std::string& database) const {
    return OpenDatabase(Backend::kOdbc,
                        "driver={PostgreSQL Unicode};server=127.0.0.1;port=" + Port() +
                            ";uid=postgres;pwd=" + Password() +
                            ";database=" + database + ";");
  }

 private:
  PostgresServer(fs::path folder, bool own) : folder_(std::move(folder)), own_(own) {
    if (!own_) UsePassword();
  }

  void UsePassword() const { setenv("ZELVO_SQLPWD", Password().c_str(), 1); }

  std::string Line(const char* file) const {
    std::string text = Slurp(folder_ / file);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::string Password() const { return Line("password"); }
  std::string Port() const { return Line("port"); }

  std::string Command(const std::string& command, const std::string& argument = "") const {
    return std::string(ZELVO_POSTGRES_SCRIPT) + " " + command + " '" + folder_.string() + "'" +
           (argument.empty() ? "" : " '" + argument + "'");
  }

  void Script(const std::string& command, const std::string& argument = "") const {
    if (std::system(Command(command, argument).c_str()) != 0) {
      throw std::runtime_error("private_postgres.sh " + command + " failed");
    }
  }

  fs::path folder_;
  bool own_;
};

}  // namespace zelvo::e2e

#endif  // ZELVO_TESTS_POSTGRES_POSTGRES_SERVER_H_
