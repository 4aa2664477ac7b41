// How many CPUs this process may really use: the CPUs of its affinity mask,
// cut down to its cgroup's CPU quota when it has one (a container or a
// systemd CPUQuota=), never the machine's core count alone; and how the
// server's threads share them.
#ifndef ZELVO_SERVER_CPU_BUDGET_H_
#define ZELVO_SERVER_CPU_BUDGET_H_

#include <optional>
#include <string_view>

namespace zelvo {

// The CPUs a quota allows, rounded up, from the text of a cgroup v2
// "cpu.max" file ("200000 100000", or "max 100000" for none); nothing when
// there is no quota or the text is not of that form.
std::optional<unsigned> CpusOfQuota(std::string_view cpu_max);

// At least 1.
unsigned UsableCpus();

// What a page does most of the time it runs: compute (on an SQLite
// catalogue, read in the process), or wait for a database server's answers.
enum class PageWork { kComputes, kWaits };

// The server's threads on `cpus` CPUs, each setting of 0 left to the CPUs:
// one I/O thread per four CPUs (at least one), and at least two page
// threads, so that a page waiting for its catalogue write never holds up
// every other. Pages that compute get the CPUs the I/O threads leave, but
// one: that one is for the catalogue's writer, which every write goes
// through, and for what else runs on the machine, such as the proxy in
// front. So under load the scheduler seldom stops a page half-way for
// another thread. (With a page thread on every CPU, a load generator on
// the same machine found the 99th percentile of answers 1 to 3 ms later at
// 256 connections, for the same number answered.) Pages that wait get one
// thread per CPU.
struct ThreadCounts {
  unsigned pages;
  unsigned io;
};
ThreadCounts CountThreads(unsigned cpus, PageWork work, unsigned pages_setting,
                          unsigned io_setting);

}  // namespace zelvo

#endif  // ZELVO_SERVER_CPU_BUDGET_H_
