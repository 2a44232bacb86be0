#!/usr/bin/env bash
# Builds the Debian package build/package/doriro-clinic_<version>_<arch>.deb from build/release
# (configured without the tests when that folder is new; further arguments go to the configure
# step, e.g. -DCLINIC_BUILD_BENCHMARKS=ON), then checks it: lintian must report no
# error, and the package unpacked into a clean folder must hold the program, its menu entry, icons,
# metadata and manual page, and the unpacked program must answer --version.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/phases.sh"
phase "apt (packaging)" "$here/install-deps.sh" "$here/debian-packages.txt" "$here/packaging-packages.txt"
configure=("$@")
[ -f "$root/build/release/CMakeCache.txt" ] || configure=(-DBUILD_TESTING=OFF "$@")
"$here/build.sh" release Release "${configure[@]}"
start=$SECONDS

out="$root/build/package"
rm -rf "$out"
(cd "$root/build/release" && cpack -G DEB -B "$out" >/dev/null)
debs=("$out"/doriro-clinic_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "package.sh: no package was written" >&2; exit 1; }

# Errors fail the build; warnings are listed (and explained in the README).
lintian --fail-on error --tag-display-limit 0 "$deb"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
for file in usr/bin/doriro-clinic \
            usr/share/applications/doriro-clinic.desktop \
            usr/share/metainfo/doriro-clinic.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/doriro-clinic.png \
            usr/share/icons/hicolor/256x256/apps/doriro-clinic.png \
            usr/share/icons/hicolor/scalable/apps/doriro-clinic.svg \
            usr/share/man/man1/doriro-clinic.1.gz \
            usr/share/doc/doriro-clinic/copyright \
            usr/share/doc/doriro-clinic/changelog.gz; do
  [ -f "$unpacked/$file" ] || { echo "package.sh: $file is missing from the package" >&2; exit 1; }
done
version="$(dpkg-deb -f "$deb" Version)"
answer="$("$unpacked/usr/bin/doriro-clinic" --version)"
[ "$answer" = "doriro-clinic $version" ] ||
  { echo "package.sh: the packaged program says '$answer', the package is $version" >&2; exit 1; }
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "$deb"
phase_done package "$start"
