#!/usr/bin/env bash
# Installs what is missing, builds a Release in build/release and runs every test through ctest
# on the offscreen platform; then the store's tests again on a throwaway PostgreSQL server.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh" Release -DBUILD_TESTING=ON
(cd "$here/../build/release" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@")
"$here/test-server.sh"
