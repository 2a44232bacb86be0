#!/usr/bin/env bash
# Installs what is missing, builds every test (core, ai and the screens) once, with
# AddressSanitizer and UndefinedBehaviorSanitizer, in build/asan, and runs them all on the file,
# then the store's tests (labels "store" and "server") again on a throwaway PostgreSQL server
# (scripts/test-server.sh). The first sanitizer error stops the test that met it and fails the run,
# so a screen that uses a widget after it was deleted fails here even where a plain build survives
# it. Further arguments go to both ctest runs (e.g. -R patients).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/phases.sh"
phase apt "$here/install-deps.sh" "$here/debian-packages.txt" "$here/server-packages.txt"
"$here/build.sh" asan RelWithDebInfo -DCLINIC_SANITIZE=ON -DBUILD_TESTING=ON -DCLINIC_BUILD_BENCHMARKS=OFF

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt"
export QT_QPA_PLATFORM=offscreen
phase "tests on the file" ctest --test-dir "$root/build/asan" --output-on-failure --parallel "$(nproc)" "$@"
phase "tests on the server" "$here/test-server.sh" "$root/build/asan" "$@"
