#!/usr/bin/env bash
# A short, bounded load run against a zelvo-serve already serving on
# 127.0.0.1 (scripts/demo starts one): wrk on two pages and two site files,
# then, when nginx is installed, the same site file from nginx serving the
# same folder, as a yardstick.
#   bench/http_load.sh [PORT] [SECONDS]
# Only loopback is ever loaded; each run lasts SECONDS (5 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
seconds="${2:-5}"
base="http://127.0.0.1:${port}"
command -v wrk >/dev/null || { echo "http_load: wrk is not installed (scripts/setup)" >&2; exit 1; }
curl -sf -o /dev/null "${base}/allmovie.asp" || { echo "http_load: nothing serves ${base}/" >&2; exit 1; }

load() {
  echo "== $1"
  wrk -t2 -c16 -d"${seconds}s" --latency "$1" | sed -n '/Latency/,$p' | grep -v '^ *[0-9]*% '
}

for target in /allmovie.asp / /indeximg/DefaultSkin.css /admin/upimg/poster01.gif; do
  load "${base}${target}"
done

if command -v nginx >/dev/null; then
  work="$(mktemp -d)"
  trap 'nginx -p "$work" -c nginx.conf -s stop 2>/dev/null || true; rm -rf "$work"' EXIT
  nginx_port=$((port + 1))
  cat >"$work/nginx.conf" <<CONF
daemon on;
worker_processes 2;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 256; }
http {
  access_log $work/access.log;
  types { text/css css; image/gif gif; }
  client_body_temp_path $work; proxy_temp_path $work; fastcgi_temp_path $work;
  uwsgi_temp_path $work; scgi_temp_path $work;
  server { listen 127.0.0.1:${nginx_port}; root $PWD/site; }
}
CONF
  nginx -p "$work" -c nginx.conf
  sleep 0.5
  load "http://127.0.0.1:${nginx_port}/indeximg/DefaultSkin.css"
  load "http://127.0.0.1:${nginx_port}/admin/upimg/poster01.gif"
fi
