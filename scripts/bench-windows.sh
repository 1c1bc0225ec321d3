#!/usr/bin/env bash
# Measures the Windows program's start-up under Wine against a bare
# Windows-API window that does the design's work before it shows
# (bench/win32): the time from CreateProcess to the visible window and the
# peak working set, in alternating pairs, with the ratio's median and
# spread. It builds the preset winbench (x86_64) and runs the driver in a
# private X server and a Wine prefix made for the run, as the Windows tests
# run (scripts/wine-session.sh). A benchmark: it prints figures, checks
# nothing, and CI does not run it.
# Usage: scripts/bench-windows.sh [PAIRS]   (30 pairs unless told)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/wine-session.sh
in_private_display "$0" "$@"

pairs=${1:-30}
build=$PWD/build/winbench
cmake --preset winbench
cmake --build --preset winbench -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

start_wine_session "$build/wine-prefix.log"
# The program as it ships, stripped, from the zip's folder; a Unix path
# names the file on the drive that maps /, Wine's current one.
scripts/wine-run.sh "$build/bench/win32/bench_startup_win32.exe" \
    "$build/packaging/windows/tcpclient-$version-win64/tcpclient.exe" \
    "$build/bench/win32/bench_bare_window.exe" "$pairs"
