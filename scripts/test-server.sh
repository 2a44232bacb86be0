#!/usr/bin/env bash
# Runs the store's tests a second time, against a PostgreSQL server: installs Debian's
# postgresql when it is missing, starts a throwaway cluster on 127.0.0.1 (scripts/throwaway-server.sh),
# runs the tests labelled "store" and "server" of the build in build/release with
# DORIRO_TEST_SERVER pointing at it, and removes the cluster at the end, also when a test fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends postgresql
fi
export DORIRO_TEST_SERVER_PORT="${DORIRO_TEST_SERVER_PORT:-55432}"
trap '"$here/throwaway-server.sh" stop' EXIT
DORIRO_TEST_SERVER="$("$here/throwaway-server.sh" start)"
export DORIRO_TEST_SERVER
# The fault tests stop and start this cluster through the script.
export DORIRO_TEST_SERVER_SCRIPT="$here/throwaway-server.sh"
cd "$here/../build/release"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" -L 'store|server' "$@"
