#!/usr/bin/env bash
# A private PostgreSQL server for the tests, in a folder of its own:
#
#   private_postgres.sh fresh DIR   stop and remove what an earlier run left in DIR, initdb
#                                   into DIR/data and start the server on a free loopback
#                                   port, which DIR/port holds
#   private_postgres.sh start DIR   start it again (initdb first when DIR has no server yet)
#   private_postgres.sh stop DIR    stop the server (fast: sessions are cut off) and remove DIR
#   private_postgres.sh halt DIR    stop the server, keeping DIR for a later start
#   private_postgres.sh createdb DIR NAME   a new empty database on it
#
# As root the server runs as the `postgres` user (initdb refuses root). The
# superuser `postgres` has the password in DIR/password (readable by its
# owner only); clients reach the server over TCP with that password only.
set -euo pipefail

usage="usage: private_postgres.sh fresh|start|stop|halt DIR | createdb DIR NAME"
command=${1:?$usage}
dir=${2:?$usage}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/pg_ctl" ] || { echo "private_postgres: no PostgreSQL server installed" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start() {
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  if [ ! -d "$dir/data" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$dir/password")
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir/password"; fi
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A scram-sha-256 --pwfile="$dir/password" \
      -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  for attempt in 1 2 3 4 5; do
    port=$(cat "$dir/port" 2>/dev/null || free_port)
    if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=''" start >/dev/null; then
      echo "$port" >"$dir/port"
      break
    fi
    rm -f "$dir/port"
    [ "$attempt" -eq 5 ] && { cat "$dir/server.log" >&2; exit 1; }
  done
}

createdb() {
  local name=${3:?$usage}
  PGPASSWORD=$(cat "$dir/password") "$bindir/psql" -q -h 127.0.0.1 -p "$(cat "$dir/port")" \
    -U postgres -d postgres -v ON_ERROR_STOP=1 -c "create database \"$name\"" >/dev/null
}

halt() {
  [ -d "$dir/data" ] || return 0
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 || true
}

case "$command" in
  fresh) halt; rm -rf "$dir"; start ;;
  start) start ;;
  createdb) createdb "$@" ;;
  halt) halt ;;
  stop) halt; rm -rf "$dir" ;;
  *) echo "private_postgres: unknown command $command" >&2; exit 2 ;;
esac
