#!/usr/bin/env bash
# A PostgreSQL cluster for one test run: created in a temporary folder, listening on 127.0.0.1
# only, with trust for local connections (nothing else can reach it) and without fsync (its data
# is thrown away). The server refuses to run as root, so it runs as the postgres user.
#   throwaway-server.sh start    creates and starts it; prints the connection URI of its
#                                "postgres" database
#   throwaway-server.sh halt     stops the server, keeping its data (a server that went away)
#   throwaway-server.sh resume   starts the halted server again
#   throwaway-server.sh stop     stops it and removes its folder
# The port is DORIRO_TEST_SERVER_PORT (55432 by default); each port is a cluster of its own.
# DORIRO_TEST_SERVER_DURABLE=1 keeps the server's usual durability (fsync and synchronous commits),
# for benchmarks that compare its writes with the file's.
# DORIRO_TEST_SERVER_MAX_CONNECTIONS (200 by default) is how many connections the server takes, for
# benchmarks that simulate more workstations than that.
set -euo pipefail
port="${DORIRO_TEST_SERVER_PORT:-55432}"
state="/tmp/doriro-throwaway-server-$port"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
as_postgres() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
run() {
    local folder="$1"
    local durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    [ "${DORIRO_TEST_SERVER_DURABLE:-0}" = 1 ] && durability=""
    as_postgres "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $folder $durability -c max_connections=${DORIRO_TEST_SERVER_MAX_CONNECTIONS:-200}" \
        start >/dev/null
}

case "${1:-}" in
start)
    "$0" stop >/dev/null 2>&1 || true
    folder="$(mktemp -d /tmp/doriro-pg.XXXXXX)"
    if [ "$(id -u)" = 0 ]; then chown postgres "$folder"; fi
    as_postgres "$bin/initdb" -D "$folder/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$folder/initdb.log"
    echo "$folder" >"$state"
    run "$folder"
    echo "postgresql://postgres@127.0.0.1:$port/postgres"
    ;;
halt)
    as_postgres "$bin/pg_ctl" -D "$(cat "$state")/data" -m fast -w stop >/dev/null
    ;;
resume)
    run "$(cat "$state")"
    ;;
stop)
    [ -f "$state" ] || exit 0
    folder="$(cat "$state")"
    as_postgres "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$folder" "$state"
    ;;
*)
    echo "usage: $0 start|halt|resume|stop" >&2
    exit 2
    ;;
esac
