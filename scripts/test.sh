#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through ctest on the offscreen platform.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
dir="$("$here/build.sh" Release | tail -n 1)"
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
