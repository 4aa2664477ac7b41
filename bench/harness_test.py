#!/usr/bin/env python3
"""Tests of the benchmark harness: wrk's figures read right, and the benchmark
catalogue is the generator's rows in zelvo's schema, answered on all eight pages.

  python3 bench/harness_test.py BINDIR      (BINDIR holds zelvo-catalogue and zelvo-render)
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tomllib  # noqa: E402

from harness import catalogue, load, servers, targets  # noqa: E402

BIN = None

WRK_FAST = """Running 2s test @ http://127.0.0.1:4000/class.asp
  4 threads and 64 connections
  Thread Stats   Avg      Stdev     Max   +/- Stdev
    Latency   812.00us    1.20ms  20.00ms   90.00%
    Req/Sec    20.00k     1.00k   22.00k    70.00%
  Latency Distribution
     50%  650.00us
     75%  900.00us
     90%    1.10ms
     99%    4.52ms
  160000 requests in 2.00s, 1.20GB read
Requests/sec:  80000.12
Transfer/sec:    600.00MB
"""

WRK_SLOW = """Running 4s test @ http://127.0.0.1:4000/movie.asp?id=1500
  4 threads and 256 connections
  Latency Distribution
     50%  250.00ms
     75%  900.00ms
     90%    1.50s
     99%    1.02m
  2900 requests in 4.00s, 70.00MB read
  Socket errors: connect 3, read 2, write 1, timeout 7
  Non-2xx or 3xx responses: 11
Requests/sec:    725.00
Transfer/sec:     17.50MB
"""


class WrkOutput(unittest.TestCase):
    def test_figures(self):
        cases = [
            (WRK_FAST, {"rps": 80000.12, "p50_ms": 0.65, "p99_ms": 4.52, "requests": 160000,
                        "non2xx": 0, "socket_errors": 0}),
            (WRK_SLOW, {"rps": 725.0, "p50_ms": 250.0, "p99_ms": 61200.0, "requests": 2900,
                        "non2xx": 11, "socket_errors": 13}),
        ]
        for text, expected in cases:
            got = load.parse_wrk(text)
            for key, value in expected.items():
                self.assertAlmostEqual(got[key], value, places=6, msg="%s of\n%s" % (key, text))

    def test_output_without_figures_reads_as_nothing_done(self):
        got = load.parse_wrk("unable to connect to 127.0.0.1:4000 Connection refused\n")
        self.assertEqual((got["rps"], got["requests"], got["p99_ms"]), (0, 0, None))


class ServerConfiguration(unittest.TestCase):
    def test_a_catalogue_section_with_attributes_reads_back_as_given(self):
        section = {"backend": "odbc", "port": 5432, "sqlpwd": 'a"b\\c',
                   "attributes": {"UseDeclareFetch": "1", "Fetch": "64"}}
        text = servers.toml_table("catalogue", section) + servers.toml_table("site", {"root": "/s"})
        self.assertEqual(tomllib.loads(text), {"catalogue": section, "site": {"root": "/s"}})


class BenchCatalogue(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="zelvo-bench-test.")
        cls.generated = os.path.join(cls.dir, "generated.db")
        cls.zelvo = os.path.join(cls.dir, "zelvo.db")
        catalogue.generate(cls.generated, 400)
        catalogue.load(cls.generated, cls.zelvo, os.path.join(BIN, "zelvo-catalogue"))
        con = sqlite3.connect(cls.zelvo)   # as loaded, before a page writes to it
        try:
            cls.counts = {t: con.execute("select count(*) from %s" % t).fetchone()[0]
                          for t in ("learning", "type", "movieurl", "comeform")}
            cls.journal = con.execute("pragma journal_mode").fetchone()[0]
        finally:
            con.close()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_holds_the_generated_rows_in_zelvos_schema(self):
        self.assertEqual(self.counts["learning"], 400)
        self.assertEqual(self.counts["type"], 10)
        self.assertGreater(self.counts["movieurl"], 400)
        self.assertEqual(self.counts["comeform"], 0)
        self.assertEqual(self.journal, "wal")

    def test_schema_is_the_one_zelvo_catalogue_init_makes(self):
        fresh = os.path.join(self.dir, "fresh.db")
        subprocess.run([os.path.join(BIN, "zelvo-catalogue"), "init", fresh], check=True)
        query = ("select type, name, sql from sqlite_master where type in ('table', 'index') "
                 "and name not like 'sqlite_%' order by name")
        schemas = []
        for path in (fresh, self.zelvo):
            con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
            try:
                schemas.append(con.execute(query).fetchall())
            finally:
                con.close()
        self.assertEqual(schemas[1], schemas[0])

    def test_a_row_that_differs_is_found(self):
        broken = os.path.join(self.dir, "broken.db")
        shutil.copy(self.zelvo, broken)
        con = sqlite3.connect(broken)
        try:
            con.execute("update learning set hits = hits + 1 where articleid = 7")
            con.commit()
            con.execute("attach database ? as g", (self.generated,))
            with self.assertRaisesRegex(catalogue.CatalogueError, "learning"):
                catalogue.verify(con)
        finally:
            con.close()

    def test_every_page_answers_on_it(self):
        config = os.path.join(self.dir, "render.toml")
        with open(config, "w") as f:
            f.write('[catalogue]\nsqlserver = ""\nsqluid = ""\nsqlpwd = ""\nsqldatabase = "%s"\n'
                    '[site]\nsiteurl = "http://127.0.0.1/"\nadscripturl = "http://127.0.0.1/js_ad/"\n'
                    'softsiteurl = "http://127.0.0.1/soft/"\n[component]\nlogdir = "%s"\n'
                    % (self.zelvo, self.dir))
        addresses = targets.for_catalogue(self.zelvo)
        self.assertEqual(sorted(addresses), sorted(targets.PAGES))
        for page, address in addresses.items():
            answer = subprocess.run([os.path.join(BIN, "zelvo-render"), "--config", config, address],
                                    capture_output=True)
            head = answer.stdout.split(b"\r\n", 1)[0]
            self.assertEqual((answer.returncode, head), (0, b"HTTP/1.1 200 OK"),
                             "%s: %s" % (address, answer.stderr.decode(errors="replace")))
            body = answer.stdout.partition(b"\r\n\r\n")[2]
            self.assertGreater(len(body), 1000, address)   # a page, not the failure mark


if __name__ == "__main__":
    BIN = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build/bin")
    unittest.main()
