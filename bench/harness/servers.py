"""The servers under load: zelvo-serve, and nginx with php-fpm as yardsticks.

One nginx serves, under /static/<size>/<page>.html, the bytes zelvo-serve
answered for each page as plain files, and runs the PHP peer under
/peer/<size>/<page>.php through php-fpm on the generator's file of that size.
zelvo-serve runs once per catalogue, on a port it picks itself.
"""

import glob
import json
import os
import pwd
import re
import subprocess
import time

from . import processes

HOST = "127.0.0.1"
PEER_PAGES = ("class", "default")
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class ServerError(Exception):
    pass


def toml_string(text):
    return json.dumps(text, ensure_ascii=False)   # a JSON string is a TOML basic string


def toml_table(name, values):
    """A TOML table; a value that is itself a table (catalogue.attributes) follows as a sub-table."""
    lines = ["[%s]" % name]
    tables = []
    for key, value in values.items():
        if isinstance(value, dict):
            tables.append(toml_table("%s.%s" % (name, key), value))
        elif isinstance(value, bool):
            lines.append("%s = %s" % (key, "true" if value else "false"))
        elif isinstance(value, int):
            lines.append("%s = %d" % (key, value))
        else:
            lines.append("%s = %s" % (key, toml_string(str(value))))
    return "\n".join(lines) + "\n" + "".join(tables)


def sqlite_catalogue(path):
    return {"backend": "sqlite", "sqlserver": "", "sqluid": "", "sqlpwd": "", "sqldatabase": path}


class Zelvo:
    """One zelvo-serve on a catalogue ([catalogue] values as a dict)."""

    def __init__(self, procs, binary, folder, catalogue, site_root):
        self.procs, self.folder = procs, folder
        os.makedirs(os.path.join(folder, "log"), exist_ok=True)
        config = os.path.join(folder, "zelvo.toml")
        # Private: the catalogue section may hold a password.
        with os.fdopen(os.open(config, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as out:
            out.write(toml_table("catalogue", catalogue))
            out.write(toml_table("site", {
                "siteurl": "http://%s/" % HOST,
                "adscripturl": "http://%s/js_ad/" % HOST,
                "softsiteurl": "http://%s/soft/" % HOST,
                "root": site_root}))
            out.write(toml_table("server", {
                "listen": "%s:0" % HOST, "threads": 0,
                # Every load connection comes from the one loopback address.
                "max_connections_per_address": 1024,
                "access_log": os.path.join(folder, "access.log")}))
            out.write(toml_table("component", {"logdir": os.path.join(folder, "log"),
                                               "registry": os.path.join(folder, "registry")}))
        # zelvo-serve creates its pages through the component registry.
        bin_dir = os.path.dirname(binary)
        subprocess.run([os.path.join(bin_dir, "zelvo-regsvr"), "-s", "--config", config,
                        os.path.join(bin_dir, os.pardir, "lib", "libzelvo_qx.so")], check=True)
        self.output = os.path.join(folder, "zelvo-serve.out")
        self.proc = procs.start([binary, "--config", config, "--listen", "%s:0" % HOST],
                                self.output)
        self.base = "http://%s:%d" % (HOST, self._port())

    def _port(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with open(self.output, errors="replace") as f:
                m = re.search(r"listening on http://[^:]+:(\d+)/", f.read())
            if m:
                return int(m.group(1))
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        raise ServerError("zelvo-serve did not start; its output:\n" + self.tail())

    def tail(self, lines=30):
        with open(self.output, errors="replace") as f:
            return "".join(f.readlines()[-lines:])

    @property
    def pid(self):
        return self.proc.pid

    def stop(self):
        self.procs.stop(self.proc)


def find_php_fpm():
    found = sorted(glob.glob("/usr/sbin/php-fpm*"))
    return found[-1] if found else None


class Yardsticks:
    """nginx serving the static copies and, through php-fpm, the PHP peer."""

    def __init__(self, procs, folder, nginx, php_fpm, sizes):
        self.procs, self.folder = procs, folder
        self.www = os.path.join(folder, "www")
        for size in sizes:
            os.makedirs(os.path.join(self.www, "static", str(size)), exist_ok=True)
            os.makedirs(os.path.join(folder, "peerdb", str(size)), exist_ok=True)
        os.makedirs(os.path.join(self.www, "peer"), exist_ok=True)
        os.makedirs(os.path.join(folder, "nginx"), exist_ok=True)
        for name in os.listdir(os.path.join(HERE, "peer")):
            with open(os.path.join(HERE, "peer", name), "rb") as src, \
                    open(os.path.join(self.www, "peer", name), "wb") as dst:
                dst.write(src.read())
        self.user = self._run_user()
        cores = os.cpu_count() or 1
        self.fpm = self._start_fpm(php_fpm, cores) if php_fpm else None
        self.port = processes.free_port()
        self.nginx = self._start_nginx(nginx, cores)
        self.base = "http://%s:%d" % (HOST, self.port)
        if not processes.wait_http(self.base + "/", self.nginx, 10):
            raise ServerError("nginx did not answer on %s; see %s" % (self.base, folder))

    @staticmethod
    def _run_user():
        if os.geteuid() != 0:
            return None
        try:
            return pwd.getpwnam("www-data")
        except KeyError:
            return None

    @property
    def pids(self):
        """The master processes (their workers are their children)."""
        return [p.pid for p in (self.nginx, self.fpm) if p]

    def peer_catalogue(self, size, generated):
        """Gives the PHP peer its own copy of the generator's file of that size."""
        target = os.path.join(self.folder, "peerdb", str(size), "catalogue.db")
        with open(generated, "rb") as src, open(target, "wb") as dst:
            dst.write(src.read())
        if self.user:
            for path in (os.path.dirname(target), target):
                os.chown(path, self.user.pw_uid, self.user.pw_gid)

    def static_file(self, size, page, body):
        path = os.path.join(self.www, "static", str(size), page + ".html")
        with open(path, "wb") as out:
            out.write(body)
        os.chmod(path, 0o644)
        return "%s/static/%d/%s.html" % (self.base, size, page)

    def peer_url(self, size, page, query):
        if not self.fpm or page not in PEER_PAGES:
            return None
        return "%s/peer/%d/%s.php%s" % (self.base, size, page, "?" + query if query else "")

    def _start_fpm(self, binary, cores):
        sock = os.path.join(self.folder, "php-fpm.sock")
        conf = os.path.join(self.folder, "php-fpm.conf")
        lines = ["[global]", "pid = %s/php-fpm.pid" % self.folder,
                 "error_log = %s/php-fpm.log" % self.folder, "daemonize = no", "", "[peer]"]
        if self.user:
            lines += ["user = www-data", "group = www-data"]
        lines += ["listen = " + sock, "listen.mode = 0666", "listen.backlog = 4096", "pm = static",
                  "pm.max_children = %d" % cores, "pm.max_requests = 0",
                  "catch_workers_output = yes", "php_admin_flag[log_errors] = on",
                  "php_admin_value[error_log] = %s/php-error.log" % self.folder]
        with open(conf, "w") as out:
            out.write("\n".join(lines) + "\n")
        proc = self.procs.start([binary, "-F", "-y", conf], os.path.join(self.folder, "php-fpm.out"))
        deadline = time.monotonic() + 10
        while not os.path.exists(sock):
            if proc.poll() is not None or time.monotonic() > deadline:
                raise ServerError("php-fpm did not start; see %s/php-fpm.out" % self.folder)
            time.sleep(0.05)
        return proc

    def _start_nginx(self, binary, cores):
        t = self.folder
        temp_paths = "\n".join("    %s_temp_path %s/nginx/%s;" % (k, t, k)
                               for k in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        peer = ""
        if self.fpm:
            peer = """
        location ~ ^/peer/(\\d+)/(class|default)\\.php$ {
            fastcgi_pass unix:%(t)s/php-fpm.sock;
            fastcgi_buffer_size 16k;
            fastcgi_buffers 32 8k;
            include %(t)s/fastcgi-params.conf;
            fastcgi_param SCRIPT_FILENAME %(t)s/www/peer/$2.php;
            fastcgi_param SCRIPT_NAME /peer/$2.php;
            fastcgi_param PEER_DB %(t)s/peerdb/$1/catalogue.db;
            fastcgi_param PEER_SITEURL http://%(host)s/;
            fastcgi_param PEER_SOFTSITEURL http://%(host)s/soft/;
            fastcgi_param PEER_PERSISTENT 1;
            fastcgi_param PEER_CACHE_KIB 0;
        }""" % {"t": t, "host": HOST}
            params = ["QUERY_STRING $query_string", "REQUEST_METHOD $request_method",
                      "CONTENT_TYPE $content_type", "CONTENT_LENGTH $content_length",
                      "REQUEST_URI $request_uri", "DOCUMENT_URI $document_uri",
                      "DOCUMENT_ROOT $document_root", "SERVER_PROTOCOL $server_protocol",
                      "GATEWAY_INTERFACE CGI/1.1", "SERVER_SOFTWARE nginx",
                      "REMOTE_ADDR $remote_addr", "REMOTE_PORT $remote_port",
                      "SERVER_ADDR $server_addr", "SERVER_PORT $server_port",
                      "SERVER_NAME $server_name", "HTTP_COOKIE $http_cookie"]
            with open(os.path.join(t, "fastcgi-params.conf"), "w") as out:
                out.write("".join("fastcgi_param %s;\n" % p for p in params))
        conf = os.path.join(t, "nginx.conf")
        with open(conf, "w") as out:
            out.write("""worker_processes %(cores)d;
%(user)spid %(t)s/nginx.pid;
error_log %(t)s/nginx-error.log warn;
worker_rlimit_nofile 16384;
events { worker_connections 4096; }
http {
    access_log off;
    types { text/html html; }
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    keepalive_timeout 65;
    keepalive_requests 1000000;
    open_file_cache max=256 inactive=60s;
%(temp)s
    server {
        listen %(host)s:%(port)d;
        server_name localhost;
        root %(t)s/www;
        location /static/ {
            charset gb2312;
        }%(peer)s
        location / {
            return 404;
        }
    }
}
""" % {"cores": cores, "user": "user www-data;\n" if self.user else "", "t": t, "temp": temp_paths,
       "host": HOST, "port": self.port, "peer": peer})
        return self.procs.start([binary, "-p", t + "/nginx/", "-e", t + "/nginx-error.log",
                                 "-c", conf, "-g", "daemon off;"], os.path.join(t, "nginx.out"))
