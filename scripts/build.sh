#!/usr/bin/env bash
# Configures and builds the project in build/<folder> with the given build type, warnings as
# errors: the tree builds warning-free, and the build's output (warnings included) is shown.
#   build.sh <folder> <build type> [configure arguments…]     e.g. build.sh release Release -DBUILD_TESTING=OFF
# Configuring and building are timed as two phases (scripts/phases.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/phases.sh"
folder="$1"
type="$2"
shift 2
dir="$root/build/$folder"
phase "configure ($folder)" cmake -S "$root" -B "$dir" -G Ninja --log-level=NOTICE -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
phase "build ($folder)" cmake --build "$dir" --parallel "$(nproc)"
