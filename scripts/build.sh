#!/usr/bin/env bash
# Configures and builds the project in build/<type, lower case> (default Release), with warnings
# as errors: the tree builds warning-free, and the build's output (warnings included) is shown.
# Further arguments go to the configure step, e.g. -DBUILD_TESTING=OFF.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-Release}"
shift $(($# > 0 ? 1 : 0))
dir="$root/build/${type,,}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
