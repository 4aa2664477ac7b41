/*
 * Runs the Python server as a child process and learns its port from the first line it prints. The
 * constructor blocks until that line arrives or the child's output ends; the destructor stops the
 * child. Requests travel back through a log file, which the child is told to write.
 */
#include "tests/support/recorded_source.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace zelvo::testing {

RecordedSource::RecordedSource(const std::filesystem::path& dir, const std::string& cert,
                               const std::string& key)
    : tls_(!cert.empty()), log_(dir / "source-requests.log") {
  // Creates the log empty, discarding what an earlier source left in the same folder.
  std::ofstream(log_).close();
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  const std::string script = std::string(ZELVO_SOURCE_DIR) + "/tests/collect/recorded_source.py";
  std::vector<std::string> args = {"python3", script, "--log", log_.string()};
  if (tls_) args.insert(args.end(), {"--cert", cert, "--key", key});
  std::vector<char*> argv;
  // These pointers borrow the strings' buffers, so args must not change from here until the spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, the read below would never see the end of output if the
  // child died early.
  close(out[1]);
  if (rc != 0) {
    pid_ = -1;
    close(out[0]);
    ADD_FAILURE() << "cannot start python3";
    return;
  }
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // A child that exits without printing leaves the line empty, which becomes port 0 and a test
  // failure.
  port_ = line.empty() ? 0 : std::stoi(line);
  if (port_ == 0) ADD_FAILURE() << "the recorded source did not start";
}

RecordedSource::~RecordedSource() {
  // A kill with 0 or -1 would signal a whole group of processes, not one child.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting reaps the child, so no zombie stays behind.
  waitpid(pid_, nullptr, 0);
}

std::string RecordedSource::Url(const std::string& scenario, const std::string& query,
                                const std::string& host) const {
  return std::string(tls_ ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + "/" +
         scenario + "/" + (query.empty() ? "" : "?" + query);
}

std::vector<std::string> RecordedSource::Requests() const {
  std::vector<std::string> requests;
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) requests.push_back(line);
  return requests;
}

}  // namespace zelvo::testing
