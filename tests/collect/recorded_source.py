#!/usr/bin/env python3
"""A resource site's collection interface on loopback, answering from the
recorded pages beside this file, for the collect tests.

GET /SCENARIO/?ac=detail&pg=N answers SCENARIO/pageN.json, and so does
ac=list (the recorded pages carry the class list where the site has it). Query items that
make the answer go wrong, for one page (fault=N:KIND, repeatable):
  500       HTTP 500
  hang      never answers
  broken    JSON cut off in the middle
  redirect  302 to the same address without this fault
  big       a body of 4 MiB
charset=NAME sends every page in that charset and declares it. "{origin}"
in a recorded page stands for this server's own address; files under
SCENARIO/img/ are served as they are. Every request
is appended to the --log file as its path and query. The port taken is
printed on standard output.
"""
import argparse
import json
import os
import ssl
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="application/json; charset=utf-8", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(self.server.log, "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        scenario = url.path.strip("/").split("/")[0]
        page = query.get("pg", ["1"])[0]
        if self.headers.get("User-Agent", "") == "":
            return self.send(400, b"no user agent", "text/plain")
        if "/img/" in url.path:
            path = os.path.join(HERE, scenario, "img", os.path.basename(url.path))
            if not os.path.isfile(path):
                return self.send(404, b"no such image", "text/plain")
            with open(path, "rb") as f:
                return self.send(200, f.read(), "image/png" if path.endswith(".png") else "image/jpeg")
        faults = dict(f.split(":", 1) for f in query.get("fault", []))
        fault = faults.get(page)
        if fault == "500":
            return self.send(500, b"busy", "text/plain")
        if fault == "hang":
            time.sleep(60)
            return
        if fault == "redirect":
            kept = [(k, v) for k, v in urllib.parse.parse_qsl(url.query) if v != page + ":redirect"]
            return self.send(302, b"", "text/plain",
                             [("Location", "?" + urllib.parse.urlencode(kept))])
        if fault == "big":
            return self.send(200, b" " * (4 << 20) + b"{}")
        path = os.path.join(HERE, scenario, "page" + page + ".json")
        if query.get("ac") not in (["detail"], ["list"]) or not os.path.isfile(path):
            return self.send(404, b"no such page", "text/plain")
        with open(path, encoding="utf-8") as f:
            text = json.dumps(json.load(f), ensure_ascii=False)
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        text = text.replace("{origin}", "%s://127.0.0.1:%d" % (scheme, self.server.server_address[1]))
        if fault == "broken":
            text = text[: len(text) // 2]
        charset = query.get("charset", ["utf-8"])[0]
        self.send(200, text.encode(charset), "application/json; charset=" + charset)


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up early is part of the tests


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.log = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
