// End-to-end harness: runs the programs of build/bin as child processes and
// talks HTTP to zelvo-serve over loopback.
//
// ServedSite gives each test a folder of its own with a demo catalogue made
// by zelvo-catalogue, a small site root (with a secret file beside it and
// links pointing out of it), a configuration, and a zelvo-serve started on
// a free port of 127.0.0.1 (--listen 127.0.0.1:0; the port is read from
// what the server prints). HttpClient is one connection with a deadline on
// every read, so no test can hang.
#ifndef ZELVO_TESTS_SERVE_HARNESS_H_
#define ZELVO_TESTS_SERVE_HARNESS_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zelvo::e2e {

namespace fs = std::filesystem;
namespace http = boost::beast::http;
using Response = http::response<http::string_body>;
using namespace std::chrono_literals;

inline std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Starts a program of build/bin (or one named by its path) with stdout and
// stderr going to files.
inline pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string program =
      args[0].find('/') != std::string::npos ? args[0] : std::string(ZELVO_BIN_DIR) + "/" + args[0];
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// The exit status of pid, or -1 when it has not exited within timeout (it is
// then killed).
inline int WaitExit(pid_t pid, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct ProgramResult {
  int status = -1;
  std::string out, err;
};

// Runs a program of build/bin to its end.
inline ProgramResult RunProgram(const std::vector<std::string>& args, const fs::path& folder) {
  ProgramResult result;
  const pid_t pid = Spawn(args, folder / "run.out", folder / "run.err");
  if (pid < 0) return result;
  result.status = WaitExit(pid);
  result.out = Slurp(folder / "run.out");
  result.err = Slurp(folder / "run.err");
  return result;
}

class ServedSite {
 public:
  // server_lines are added to the [server] section, catalogue_lines to the
  // [catalogue] section; site_root replaces the test's own small root;
  // catalogue_section, when given, begins the [catalogue] section instead of
  // the test's own demo catalogue file.
  explicit ServedSite(const std::string& server_lines = "threads = 2\n", fs::path site_root = {},
                      const std::string& catalogue_lines = "", std::string catalogue_section = {}) {
    std::string pattern = (fs::temp_directory_path() / "zelvo-serve-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    if (catalogue_section.empty()) {
      const ProgramResult made = RunProgram(
          {"zelvo-catalogue", "init", "--demo", (folder_ / "catalogue.db").string()}, folder_);
      if (made.status != 0) throw std::runtime_error("zelvo-catalogue: " + made.err);
      catalogue_section = std::string(R"([catalogue]
backend = "sqlite"
sqlserver = ""
sqluid = ""
sqlpwd = ")") + kPassword + R"("
sqldatabase = "catalogue.db"
)";
    }

    WriteFile(folder_ / "site" / "indeximg" / "DefaultSkin.css", "body { margin: 0 }\n");
    WriteFile(folder_ / "site" / "help.htm", "<html>help</html>\r\n");
    WriteFile(folder_ / "site" / ".hidden", kSecret);
    WriteFile(folder_ / "secret.txt", kSecret);
    fs::create_directories(folder_ / "site" / "indeximg" / "empty");
    fs::create_symlink(folder_ / "secret.txt", folder_ / "site" / "linked.txt");
    fs::create_symlink(folder_, folder_ / "site" / "up");
    if (site_root.empty()) site_root = folder_ / "site";

    config_ = folder_ / "config.toml";
    WriteFile(config_, catalogue_section + catalogue_lines + R"(
[site]
siteurl = "http://127.0.0.1:8080/"
adscripturl = "http://127.0.0.1:8080/js_ad/"
softsiteurl = "http://127.0.0.1:8080/soft/"
root = ")" + site_root.string() + R"("

[server]
listen = "127.0.0.1:1"
access_log = "access.log"
)" + server_lines + R"(
[component]
logdir = "."
)");
    Start();
  }

  ~ServedSite() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_);
    }
    fs::remove_all(folder_);
  }

  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  const fs::path& folder() const { return folder_; }
  const fs::path& config() const { return config_; }
  std::string ErrorOutput() const { return Slurp(folder_ / "serve.err"); }
  std::string AccessLogText() const { return Slurp(folder_ / "access.log"); }

  // Sends signal and returns the exit status.
  int Stop(int signal = SIGTERM) {
    kill(pid_, signal);
    const int status = WaitExit(pid_);
    pid_ = -1;
    return status;
  }

  static constexpr const char* kSecret = "TOP-SECRET-CONTENT";
  static constexpr const char* kPassword = "pw-never-logged";

 private:
  void Start() {
    pid_ = Spawn({"zelvo-serve", "--config", config_.string(), "--listen", "127.0.0.1:0"},
                 folder_ / "serve.out", folder_ / "serve.err");
    if (pid_ < 0) throw std::runtime_error("cannot start zelvo-serve");
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::smatch match;
      const std::string err = ErrorOutput();
      if (std::regex_search(err, match, listening)) {
        port_ = static_cast<unsigned short>(std::stoi(match[1]));
        return;
      }
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("zelvo-serve exited: " + err);
      }
      std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error("zelvo-serve did not start: " + ErrorOutput());
  }

  fs::path folder_, config_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// One client connection to 127.0.0.1:port.
class HttpClient {
 public:
  // source: the local address to connect from (any of 127.0.0.0/8 works on
  // loopback), so a test can play several clients.
  explicit HttpClient(unsigned short port, const char* source = nullptr) : stream_(io_) {
    stream_.expires_after(10s);
    if (source) {
      stream_.socket().open(boost::asio::ip::tcp::v4());
      stream_.socket().bind({boost::asio::ip::make_address(source), 0});
    }
    stream_.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  }

  // Writes raw bytes; false when the connection is gone.
  bool Send(std::string_view bytes) {
    boost::beast::error_code error;
    boost::asio::write(stream_.socket(), boost::asio::buffer(bytes.data(), bytes.size()), error);
    return !error;
  }

  // The next response; nullopt when the connection ends or none comes
  // within timeout. after_head: the answer to a HEAD request (no body).
  std::optional<Response> Read(bool after_head = false, std::chrono::seconds timeout = 10s) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 << 20);
    parser.skip(after_head);
    boost::beast::error_code result = boost::asio::error::would_block;
    stream_.expires_after(timeout);
    http::async_read(stream_, buffer_, parser,
                     [&](boost::beast::error_code error, size_t) { result = error; });
    io_.restart();
    io_.run();
    if (result) return std::nullopt;
    return parser.release();
  }

  // Waits until the server closes the connection (reading and dropping
  // whatever it still sends); false when it stays open for timeout.
  bool WaitClosed(std::chrono::seconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char scratch[4096];
    for (;;) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= 0s) return false;
      boost::beast::error_code result = boost::asio::error::would_block;
      stream_.expires_after(std::chrono::duration_cast<std::chrono::milliseconds>(left));
      stream_.async_read_some(boost::asio::buffer(scratch),
                              [&](boost::beast::error_code error, size_t) { result = error; });
      io_.restart();
      io_.run();
      if (result == boost::beast::error::timeout) return false;
      if (result) return true;  // end of stream or reset
    }
  }

  static std::string Get(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
  }

 private:
  boost::asio::io_context io_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
};

// Waits until pred holds, for up to 10 s.
template <typename Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 1000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

}  // namespace zelvo::e2e

#endif  // ZELVO_TESTS_SERVE_HARNESS_H_
