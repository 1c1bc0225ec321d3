#!/usr/bin/env bash
# Builds the .deb and checks it: the desktop entry must validate without a
# hint and name the program by its title alone, the AppStream metadata the
# package installs must validate with appstreamcli, and lintian --pedantic
# must report no error and no warning. Prints lintian's full report either
# way.
# Usage: scripts/package.sh [BUILD_DIR]
# Without BUILD_DIR it configures a hardened Release build in build/release
# (the build directory the run command uses, so a second run only
# repackages). With one, it packages that build as it is configured:
# scripts/test.sh hands it build/ci, whose release build with debug info is
# hardened too; cpack strips the programs either way.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

build=${1:-}
if [ -z "$build" ]; then
    build=build/release
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF \
          -DBUILD_TESTS=OFF -DENABLE_HARDENING=ON >/dev/null
fi
if ! grep -q '^ENABLE_HARDENING:BOOL=ON$' "$build/CMakeCache.txt"; then
    echo "package.sh: $build is not a hardened build (ENABLE_HARDENING)" >&2
    exit 1
fi
cmake --build "$build"
rm -f "$build"/tcpclient_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tcpclient_*.deb)
deb=${debs[0]}
echo "Built $deb"

hints=$(desktop-file-validate app/tcpclient.desktop 2>&1) || { echo "$hints"; exit 1; }
if [ -n "$hints" ]; then
    echo "$hints"
    echo "desktop-file-validate: the desktop entry has hints" >&2
    exit 1
fi

# The metadata as installed, the one file in its folder.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
metainfo=("$unpacked"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "${metainfo[@]}"

# Docks that read desktop files name the program by the entry's Name: the
# application title (the program file's name, tcpclient) in every locale,
# never the window's caption.
names=$(grep -E '^Name(\[[^]]*\])?=' app/tcpclient.desktop)
if [ "$names" != "Name=tcpclient" ]; then
    echo "$names"
    echo "desktop entry: the Name must be the application title alone, in every locale" >&2
    exit 1
fi

lintian --pedantic --display-info --fail-on error,warning "$deb"
echo "lintian: no errors or warnings in $deb"
