#!/usr/bin/env bash
# Builds every test (core, ai and the screens) with AddressSanitizer and UndefinedBehaviorSanitizer
# in build/asan and runs them; the first error stops the test that met it and fails the run, so a
# screen that uses a widget after it was deleted fails here even where the release run survives it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
dir="$root/build/asan"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" --target sanitized_tests --parallel "$(nproc)"
cd "$dir"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" -R '^(core|ai|ui)/' "$@"
