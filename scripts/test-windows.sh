#!/usr/bin/env bash
# Builds the client for 32-bit (preset win32, i686) and 64-bit Windows
# (preset win64, x86_64), each build packed into its zip, and runs each
# build's tests under Wine: the component's tests and, where the program is
# built, the driver that works the real tcpclient.exe through its window.
# Everything runs in a private X server (tests/support/xvfb-session.sh) and in
# one Wine prefix made for the run in a temporary folder, with Wine's virtual
# desktop and the Chinese font names mapped to an installed CJK font
# (tests/windriver/prefix.reg); the prefix is gone at the end together with the
# Wine server that serves it.
#
# A failing test runs once more before it counts as failed: now and then
# Wine's own server takes a socket's pending reset before the program's
# receive does, which then reads a graceful close. Every test that passed
# only on that second try is named on the terminal and in
# build/<preset>/passed-on-retry.txt, so a real flake cannot hide behind it.
#
# Wine runs a 32-bit program only where the kernel runs 32-bit Linux
# programs (its IA-32 emulation): where it does not, only the i686 program is
# built and packed, its tests are not built, and the run says loudly that
# they did not run.
# Usage: scripts/test-windows.sh (scripts/test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${TCPCLIENT_WINDOWS_XVFB:-}" ]; then
    source scripts/packages.sh
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    TCPCLIENT_WINDOWS_XVFB=1 exec tests/support/xvfb-session.sh "$0" "$@"
fi

jobs=$(nproc)

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tcpclient-wine.XXXXXX")
export WINEPREFIX
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

# Wine's own output goes to a file: a background wineserver would hold a
# pipe open for seconds after the command ended.
mkdir -p build
wine_log=build/wine-prefix.log
# One Wine server for the whole run, kept up between the test programs.
"$wineserver" -p >"$wine_log" 2>&1
scripts/wine-run.sh wineboot --init >>"$wine_log" 2>&1
scripts/wine-run.sh regedit /S tests/windriver/prefix.reg >>"$wine_log" 2>&1
# The desktop reads its settings when it starts, and wineboot has started it
# already: the session that made the prefix ends (its registry saved), so that
# the first test starts the desktop anew, as Wine's virtual desktop.
"$wineserver" -k
"$wineserver" -w
"$wineserver" -p >>"$wine_log" 2>&1
# Wine ends the session's own processes (services, the desktop) whenever no
# program of the prefix runs, and starts them again for the next one; a
# program that starts while they end can wait many seconds for its window.
# A command interpreter reading a pipe held open until the end of the run
# keeps the session up throughout.
keep_session=$WINEPREFIX/keep-session
mkfifo "$keep_session"
scripts/wine-run.sh cmd <"$keep_session" >>"$wine_log" 2>&1 &
exec 9>"$keep_session"

# Debian's wine32 puts the 32-bit loader here; it starts only where the
# kernel runs 32-bit programs.
runs_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

# Builds one Windows preset and runs its tests, each failure once more; told
# not to run them, builds only the program and its zip.
build_and_test() {
    local preset=$1 run_tests=$2 build=build/$1 start=$SECONDS
    local targets=()
    [ "$run_tests" = yes ] || targets=(--target windows_zip)
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
    echo "==== $preset: built in $((SECONDS - start)) s"
    [ "$run_tests" = yes ] || return 0

    start=$SECONDS
    rm -f "$build/passed-on-retry.txt"
    if ! ctest --preset "$preset" -j "$jobs"; then
        local failed=() list=$build/Testing/Temporary/LastTestsFailed.log
        [ -s "$list" ] || return 1 # no test failed: the run itself did
        mapfile -t failed < <(cut -d: -f2- "$list")
        echo "Under Wine, trying once more: ${failed[*]}"
        ctest --preset "$preset" --rerun-failed || return 1
        printf '%s\n' "${failed[@]}" >"$build/passed-on-retry.txt"
        echo "Passed only on the second try under Wine ($preset): ${failed[*]}"
    fi
    echo "==== $preset: tests in $((SECONDS - start)) s"
}

not_run=""
if runs_32bit; then
    build_and_test win32 yes
else
    build_and_test win32 no
    not_run="The i686 tests (preset win32) were NOT built or run: this machine's kernel runs no 32-bit programs, which Wine's 32-bit loader is; only the i686 program was built and packed."
fi
build_and_test win64 yes

echo "Left out under Wine (see scripts/wine-run.sh):"
grep -A100 '^excluded=(' scripts/wine-run.sh | sed -n '2,/^)/p' | grep -v '^)' | grep -v '#' || true
[ -z "$not_run" ] || echo "==== $not_run"
