#!/usr/bin/env bash
# Installs what is missing, builds the application (no tests) in build/release and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh" release Release -DBUILD_TESTING=OFF
exec "$here/../build/release/src/doriro-clinic" "$@"
