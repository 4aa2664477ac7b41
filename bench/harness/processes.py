"""The processes a benchmark run starts, and their end.

Every server and load generator is started through one Processes object and
stopped by its process id (SIGTERM, then SIGKILL after a grace time) when it
is no longer needed, and all that remain when the run ends, fails or is
interrupted, newest first.
"""

import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request


class Processes:
    def __init__(self):
        self._running = []

    def start(self, argv, log_path):
        """Starts argv with its output going to log_path; returns the Popen."""
        log = open(log_path, "ab")
        try:
            proc = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, start_new_session=True)
        finally:
            log.close()
        self._running.append(proc)
        return proc

    def run(self, argv, timeout):
        """Runs argv to its end (stopped after timeout seconds); returns its output text."""
        proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True, text=True)
        self._running.append(proc)
        try:
            out, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.stop(proc)
            out, _ = proc.communicate()
        self._forget(proc)
        return out

    def stop(self, proc, grace=10.0):
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self._forget(proc)

    def stop_all(self):
        for proc in reversed(list(self._running)):
            self.stop(proc)

    def _forget(self, proc):
        if proc in self._running:
            self._running.remove(proc)


def free_port():
    """A loopback port free at the time of asking (for servers that cannot bind port 0)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_http(url, proc, seconds):
    """Waits until url answers (any status); False if proc ends or the time runs out."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            return False
        try:
            urllib.request.urlopen(url, timeout=2).close()
            return True
        except urllib.error.HTTPError:
            return True
        except OSError:
            time.sleep(0.1)
    return False


def fetch(url, timeout=60):
    """GET url: (status, body bytes), without following redirects."""
    class NoRedirect(urllib.request.HTTPRedirectHandler):
        def redirect_request(self, *args, **kwargs):
            return None
    opener = urllib.request.build_opener(NoRedirect)
    try:
        with opener.open(url, timeout=timeout) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()
