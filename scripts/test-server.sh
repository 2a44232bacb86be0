#!/usr/bin/env bash
# Runs the store's tests (labels "store" and "server") of a build against a PostgreSQL server:
# starts a throwaway cluster on 127.0.0.1 (scripts/throwaway-server.sh), runs the tests with
# DORIRO_TEST_SERVER pointing at it, and removes the cluster at the end, also when a test fails.
#   test-server.sh <build folder> [ctest arguments…]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
shift
"$here/install-deps.sh" "$here/server-packages.txt"
export DORIRO_TEST_SERVER_PORT="${DORIRO_TEST_SERVER_PORT:-55432}"
trap '"$here/throwaway-server.sh" stop' EXIT
DORIRO_TEST_SERVER="$("$here/throwaway-server.sh" start)"
export DORIRO_TEST_SERVER
# The fault tests stop and start this cluster through the script.
export DORIRO_TEST_SERVER_SCRIPT="$here/throwaway-server.sh"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" -L 'store|server' "$@"
