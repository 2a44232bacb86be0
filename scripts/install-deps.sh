#!/usr/bin/env bash
# Installs the Debian packages listed in the given lists (by default debian-packages.txt) that are
# not installed yet; when every one is installed it calls no apt-get at all.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
(($#)) || set -- "$here/debian-packages.txt"
mapfile -t wanted < <(cat "$@" | grep -v '^\s*#' | sed '/^\s*$/d')

# The listed packages that dpkg does not report installed, read in one query (a name dpkg has
# never seen is simply absent from its answer).
missing_packages() {
  local installed
  installed="$(dpkg-query -W -f='${Package}\t${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null |
    awk -F'\t' '$2 == "installed" { print $1 }' || true)"
  local p
  for p in "${wanted[@]}"; do
    grep -qxF "$p" <<<"$installed" || echo "$p"
  done
}

mapfile -t missing < <(missing_packages)
((${#missing[@]})) || exit 0
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
# apt's own output (a few hundred lines of unpacking) is shown only when it fails.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
echo "install-deps.sh: installing ${missing[*]}"
if ! { $sudo_cmd apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

# A listed name that apt-get satisfies with another package (a virtual or renamed package) would
# never show as installed and would send every later run to apt-get: the list must name the real
# package.
mapfile -t missing < <(missing_packages)
if ((${#missing[@]})); then
  echo "install-deps.sh: still not installed after apt-get: ${missing[*]}" >&2
  echo "name the real package in its list" >&2
  exit 1
fi
