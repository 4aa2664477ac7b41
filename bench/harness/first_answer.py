"""The first answer of a new connection while many others keep the server busy.

While wrk holds `busy` connections on a page, a new connection is opened
every `interval` seconds; each sends one request and closes. Its first-answer
time runs from the start of connect() to the first byte of the answer, so it
includes the wait to be accepted and read. Probes run side by side, each on
its own thread, so one slow answer does not delay the next probe.
"""

import socket
import threading
import time

PROBE_TIMEOUT = 30.0


def probe_once(host, port, path):
    """(first-answer ms, status line) of one new connection, or (None, reason)."""
    start = time.monotonic()
    try:
        with socket.create_connection((host, port), timeout=PROBE_TIMEOUT) as s:
            s.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nConnection: close\r\n\r\n"
                       % (path, host, port)).encode("ascii"))
            first = s.recv(1)
            elapsed = (time.monotonic() - start) * 1000.0
            if not first:
                return None, "closed without an answer"
            rest = b""
            while b"\r\n" not in rest and len(rest) < 256:
                chunk = s.recv(256)
                if not chunk:
                    break
                rest += chunk
            while s.recv(65536):
                pass
            return elapsed, (first + rest).split(b"\r\n", 1)[0].decode("latin-1")
    except OSError as e:
        return None, str(e) or type(e).__name__


def percentile(values, p):
    if not values:
        return None
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


class Prober:
    """Opens probe connections to path until stopped."""

    def __init__(self, host, port, path, interval):
        self.host, self.port, self.path, self.interval = host, port, path, interval
        self.results = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._threads = []
        self._pacer = threading.Thread(target=self._pace, daemon=True)

    def start(self):
        self._pacer.start()

    def stop(self):
        self._stop.set()
        self._pacer.join()
        for t in self._threads:
            t.join(PROBE_TIMEOUT + 5)

    def _pace(self):
        while not self._stop.wait(self.interval):
            t = threading.Thread(target=self._one, daemon=True)
            t.start()
            self._threads.append(t)

    def _one(self):
        result = probe_once(self.host, self.port, self.path)
        with self._lock:
            self.results.append(result)

    def summary(self):
        times = [ms for ms, status in self.results if ms is not None and " 200 " in status + " "]
        failed = [status for ms, status in self.results if ms is None or " 200 " not in status + " "]
        return {
            "probes": len(self.results),
            "answered_200": len(times),
            "failed": len(failed),
            "first_failure": failed[0] if failed else "",
            "p50_ms": percentile(times, 50),
            "p99_ms": percentile(times, 99),
            "max_ms": max(times) if times else None,
        }
