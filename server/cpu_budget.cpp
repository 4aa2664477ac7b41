/*
 * Works out a CPU count from the affinity mask and the cgroup quotas, then splits it into page and
 * I/O threads. Each source can only lower the count found so far, and one that is absent or
 * unreadable sets no bound. CountThreads reads nothing from the system, so it depends on its
 * arguments alone.
 */
#include "server/cpu_budget.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

namespace zelvo {
namespace {

// The whole text must be a number: "max", an empty line from a missing file and "10x" all give
// nothing.
std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The process's own cgroup under a hierarchy of /proc/self/cgroup: "" is the
// unified (v2) one, "0::/system.slice/x.service"; "cpu" the v1 CPU
// controller's, "4:cpu,cpuacct:/x".
std::string OwnCgroup(std::string_view controller) {
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    // Commas at both ends let a name be matched whole: "cpu" is found in ",cpu,cpuacct," but not
    // in ",cpuset,". The unified hierarchy has an empty list, which becomes ",,".
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (controller.empty() ? controllers == ",,"
                           : controllers.find("," + std::string(controller) + ",") !=
                                 std::string::npos) {
      return line.substr(second + 1);
    }
  }
  return "/";
}

std::optional<unsigned> CgroupV1Quota() {
  const std::string dir = "/sys/fs/cgroup/cpu" + OwnCgroup("cpu");
  const auto quota = Number(FirstLine(dir + "/cpu.cfs_quota_us"));
  const auto period = Number(FirstLine(dir + "/cpu.cfs_period_us"));
  // A quota of -1 is how cgroup v1 says there is no limit.
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<unsigned>(std::max(1LL, (*quota + *period - 1) / *period));
}

}  // namespace

std::optional<unsigned> CpusOfQuota(std::string_view cpu_max) {
  while (!cpu_max.empty() && (cpu_max.back() == '\n' || cpu_max.back() == ' ')) {
    cpu_max.remove_suffix(1);
  }
  const size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = Number(cpu_max.substr(0, space));
  const auto period = Number(cpu_max.substr(space + 1));
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  // Rounds up: "150000 100000" gives 249999 / 100000 = 2, and "50000 100000" gives 1.
  return static_cast<unsigned>(std::max(1LL, (*quota + *period - 1) / *period));
}

unsigned UsableCpus() {
  unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = std::max(1, CPU_COUNT(&set));
  // The quota of every cgroup from ours up to the root bounds us.
  for (std::string dir = OwnCgroup(""); !dir.empty(); dir = dir.substr(0, dir.rfind('/'))) {
    // From "/a/b" the walk reads the files of "/a/b" and "/a", then ends as the path becomes
    // empty. "/" would never shorten to another path with a file, hence the break below.
    if (auto quota = CpusOfQuota(FirstLine("/sys/fs/cgroup" + dir + "/cpu.max"))) {
      cpus = std::min(cpus, *quota);
    }
    if (dir == "/") break;
  }
  if (auto quota = CgroupV1Quota()) cpus = std::min(cpus, *quota);
  return cpus;
}

ThreadCounts CountThreads(unsigned cpus, PageWork work, unsigned pages_setting,
                          unsigned io_setting) {
  const unsigned io = io_setting > 0 ? io_setting : std::max(1u, cpus / 4);
  // The comparison keeps the unsigned subtraction from wrapping. With 8 CPUs and no settings there
  // are 2 I/O threads and 5 page threads for computing pages, or 8 for waiting ones; with 2 CPUs
  // nothing is left, and the minimum of 2 page threads applies.
  const unsigned left = work == PageWork::kWaits ? cpus : cpus > io + 1 ? cpus - io - 1 : 0;
  const unsigned pages = pages_setting > 0 ? pages_setting : std::max(2u, left);
  return {pages, io};
}

}  // namespace zelvo
