#!/usr/bin/env bash
# Builds the client component and its tests for Windows (preset mingw) and
# runs them under Wine, in a Wine prefix of its own in a temporary folder,
# gone at the end together with the Wine server that serves it.
#
# A failing test runs once more before it counts as failed: now and then
# Wine's own server takes a socket's pending reset before the program's
# receive does, which then reads a graceful close. Every test that passed
# only on that second try is named on the terminal and in
# build/<preset>/passed-on-retry.txt, so a real flake cannot hide behind it.
# Usage: scripts/test-windows.sh (scripts/test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${WINDOWS_PACKAGES[@]}"

jobs=$(nproc)

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tcpclient-wine.XXXXXX")
export WINEPREFIX
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
scripts/wine-run.sh wineboot --init

# Builds one Windows preset and runs its tests, each failure once more.
build_and_test() {
    local preset=$1 build=build/$1
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    rm -f "$build/passed-on-retry.txt"
    ctest --preset "$preset" -j "$jobs" && return 0

    local failed=() list=$build/Testing/Temporary/LastTestsFailed.log
    [ -s "$list" ] || return 1 # no test failed: the run itself did
    mapfile -t failed < <(cut -d: -f2- "$list")
    echo "Under Wine, trying once more: ${failed[*]}"
    ctest --preset "$preset" --rerun-failed || return 1
    printf '%s\n' "${failed[@]}" >"$build/passed-on-retry.txt"
    echo "Passed only on the second try under Wine ($preset): ${failed[*]}"
}

build_and_test mingw

echo "Left out under Wine (see scripts/wine-run.sh):"
grep -A100 '^excluded=(' scripts/wine-run.sh | sed -n '2,/^)/p' | grep -v '^)' | grep -v '#' || true
