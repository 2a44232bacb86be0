#!/usr/bin/env bash
# Builds the application and starts it on a generated demo clinic (a few hundred patients),
# kept in demo-home/ at the top of the checkout so that the real Documents folder is untouched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
"$here/install-deps.sh"
"$here/build.sh" release Release -DBUILD_TESTING=OFF
dir="$root/build/release"
home="$root/demo-home"
data="$home/Documents/doriro_clinic"
if [ ! -f "$data/clinic.db" ]; then
  mkdir -p "$data"
  "$dir/tools/clinic-generate" --preset demo --out "$data"
fi
HOME="$home" exec "$dir/src/doriro-clinic" "$@"
