"""One bounded load on one address: wrk, and the server's peak memory meanwhile.

wrk keeps `conns` connections busy with keep-alive requests for `duration`
and reports requests/s and the latency distribution. Its time-out is raised
to 30 s so that a slow answer is measured in p99 instead of being dropped as
a socket time-out. The peak resident memory of the server during the load is
its VmHWM after the high-water mark was reset just before it
(/proc/PID/clear_refs); where that reset is not allowed the peak is the
highest since the server started.
"""

import glob
import os
import re
import time

WRK_TIMEOUT = "30s"


def to_ms(text):
    """wrk's duration text (812.00us, 1.23ms, 2.01s, 1.50m) in milliseconds."""
    m = re.fullmatch(r"([0-9.]+)(us|ms|s|m)", text)
    if not m:
        return None
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0, "m": 60000.0}[m.group(2)]
    return float(m.group(1)) * scale


def parse_wrk(text):
    """The figures of one wrk --latency output."""
    def number(pattern, default=0):
        m = re.search(pattern, text, re.M)
        return float(m.group(1)) if m else default

    def percentile(p):
        m = re.search(r"^\s+%s%%\s+(\S+)" % p, text, re.M)
        return to_ms(m.group(1)) if m else None

    errors = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
    return {
        "rps": number(r"^Requests/sec:\s+([0-9.]+)"),
        "p50_ms": percentile(50),
        "p99_ms": percentile(99),
        "requests": int(number(r"^\s+(\d+) requests in")),
        "non2xx": int(number(r"Non-2xx or 3xx responses:\s+(\d+)")),
        "socket_errors": sum(int(g) for g in errors.groups()) if errors else 0,
    }


class PeakRss:
    """The peak resident set of one process over a stretch of time, from /proc."""

    def __init__(self, pid):
        self.pid = pid
        self.since_start = False

    def reset(self):
        try:
            with open("/proc/%d/clear_refs" % self.pid, "w") as f:
                f.write("5")
        except OSError:
            self.since_start = True

    def peak_kib(self):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                m = re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M)
        except OSError:
            return None
        return int(m.group(1)) if m else None


def cpu_ticks(pids):
    """CPU time (clock ticks) used so far by the processes pids and their children."""
    total = 0
    for pid in pids:
        family = [str(pid)]
        for listing in glob.glob("/proc/%d/task/*/children" % pid):
            try:
                with open(listing) as f:
                    family += f.read().split()
            except OSError:
                pass
        for member in family:
            try:
                with open("/proc/%s/stat" % member) as f:
                    fields = f.read().rpartition(")")[2].split()
                total += int(fields[11]) + int(fields[12])   # utime, stime
            except (OSError, IndexError, ValueError):
                pass
    return total


def wait_idle(pids, limit=120.0):
    """Waits until the servers pids have finished the work wrk left them.

    wrk stops at its deadline with requests still in flight; a server goes on
    answering them (a slow page on a large catalogue for seconds), and that
    work would be measured against the next load. Idle is under a tenth of a
    core over a quarter of a second.
    """
    tick = os.sysconf("SC_CLK_TCK")
    deadline = time.monotonic() + limit
    last = cpu_ticks(pids)
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = cpu_ticks(pids)
        if (now - last) / tick < 0.025:
            return
        last = now


def wrk(procs, url, conns, duration, threads=None):
    """Runs wrk on url; returns its figures and the raw output."""
    threads = threads or min(conns, 4 if conns <= 256 else 8)
    argv = ["wrk", "-t%d" % threads, "-c%d" % conns, "-d%s" % duration, "--latency",
            "--timeout", WRK_TIMEOUT, url]
    seconds = float(re.sub(r"[a-z]+$", "", duration)) * {"s": 1, "m": 60, "h": 3600}.get(
        duration[-1], 1)
    out = procs.run(argv, timeout=seconds + 60)
    return parse_wrk(out), out


WARMUP_CONNS = 16   # enough to fill the caches; few left in flight to wait for


def measure(procs, url, conns, duration, warmup, pids, rss_pid=None):
    """A warm-up, then the measured load, each followed by waiting until the servers pids are
    idle; with rss_pid, that server's peak RSS during the measured load."""
    if warmup and warmup not in ("0", "0s"):
        wrk(procs, url, min(conns, WARMUP_CONNS), warmup)
        wait_idle(pids)
    rss = PeakRss(rss_pid) if rss_pid else None
    if rss:
        rss.reset()
    figures, raw = wrk(procs, url, conns, duration)
    figures["rss_kib"] = rss.peak_kib() if rss else None
    wait_idle(pids)
    return figures, raw
