#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the tests.
#   scripts/pg-test-server.sh start   -> prints the server address to use (KIV_TEST_PG)
#   scripts/pg-test-server.sh stop
#   scripts/pg-test-server.sh crash   -> stops at once, as a failing server would (benchmarks)
#   scripts/pg-test-server.sh status  -> exit 0 when it runs
# The cluster lives under $KIV_PG_DIR (default /tmp/kiv-test-pg) and listens on
# 127.0.0.1:$KIV_PG_PORT (default 55432). Host logins need a password (scram), so
# tests of wrong passwords mean what they say; the superuser's password is a test setting.
set -euo pipefail

dir=${KIV_PG_DIR:-/tmp/kiv-test-pg}
port=${KIV_PG_PORT:-55432}
password=${KIV_PG_PASSWORD:-kivtest}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL server binaries not found; run scripts/install-deps.sh" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "${1:-start}" in
  start)
    if [ ! -f "$dir/PG_VERSION" ]; then
      mkdir -p "$dir"
      [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
      pwfile=$(mktemp)
      echo "$password" > "$pwfile"
      chmod 644 "$pwfile"
      as_pg "$bindir/initdb" -D "$dir" -U postgres --pwfile="$pwfile" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
      rm -f "$pwfile"
      cat >> "$dir/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 300
CONF
    fi
    if ! as_pg "$bindir/pg_ctl" -D "$dir" status >/dev/null 2>&1; then
      as_pg "$bindir/pg_ctl" -D "$dir" -l "$dir/server.log" -w start >/dev/null
    fi
    as_pg "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -tAc \
      "SELECT 1 FROM pg_database WHERE datname='kivtest'" | grep -q 1 || \
      as_pg "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -qc "CREATE DATABASE kivtest" >/dev/null
    echo "postgresql://postgres:$password@127.0.0.1:$port/kivtest"
    ;;
  status)
    [ -f "$dir/PG_VERSION" ] && as_pg "$bindir/pg_ctl" -D "$dir" status >/dev/null 2>&1
    ;;
  stop)
    if [ -f "$dir/PG_VERSION" ]; then
      as_pg "$bindir/pg_ctl" -D "$dir" -m fast stop >/dev/null 2>&1 || true
    fi
    ;;
  crash)
    if [ -f "$dir/PG_VERSION" ]; then
      as_pg "$bindir/pg_ctl" -D "$dir" -m immediate stop >/dev/null 2>&1 || true
    fi
    ;;
  *)
    echo "usage: $0 start|stop|status|crash" >&2
    exit 2
    ;;
esac
