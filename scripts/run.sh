#!/usr/bin/env bash
# Installs what is missing, builds a Release and starts the application.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
dir="$("$here/build.sh" Release | tail -n 1)"
exec "$dir/src/doriro-clinic" "$@"
