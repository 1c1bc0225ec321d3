#!/usr/bin/env bash
# Builds the client for 32-bit (preset win32, i686) and 64-bit Windows
# (preset win64, x86_64), each build packed into its zip, and runs each
# build's tests under Wine: the component's, the kits' shared rules, the
# form's over the fake kit, the shells' shared core, the Windows kit's and
# shell's, and, where the program is built, the driver that works the real
# tcpclient.exe through its window.
# Everything runs in a private X server (tests/support/xvfb-session.sh) and in
# one Wine prefix made for the run in a temporary folder, with Wine's virtual
# desktop and the Chinese font names mapped to an installed CJK font
# (tests/windriver/prefix.reg); the prefix is gone at the end together with the
# Wine server that serves it.
#
# Every test runs once: a test that fails has failed. Only a start that
# Wine ended before the program ran any of its code is made again
# (scripts/wine-run.sh), and each such is named at the end.
#
# The host's Wine runs a 32-bit program only where the kernel runs 32-bit
# Linux programs (its IA-32 emulation). Where it does not, the tests run
# under a Wine that runs 32-bit Windows code in a 64-bit process, kept in a
# tree of its own (scripts/wow64-wine.sh; made here when it is not made yet
# and the network is there); where that Wine cannot be had either, the i686
# build is built and packed but not tested, and the run says so loudly. TCPCLIENT_FORCE_WOW64=1 takes that Wine on any machine. The
# last line says which build's tests ran under which Wine.
# Usage: scripts/test-windows.sh (scripts/test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/wine-session.sh
in_private_display "$0" "$@"

jobs=$(nproc)
mkdir -p build
# Wine's own output goes to a file: a background wineserver would hold a
# pipe open for seconds after the command ended.
wine_log=build/wine-prefix.log
: >"$wine_log"

# The Wine of the open session (scripts/wine-session.sh), host or wow64;
# empty: none.
session=""
close_session() {
    [ -n "$session" ] || return 0
    if [ -s "$WINEPREFIX/never-started" ]; then
        echo "==== Started once more, Wine having ended them before the program ran (no start marker; scripts/wine-run.sh):"
        sed 's/^/==== /' "$WINEPREFIX/never-started"
    fi
    close_wine_session
    session=""
}
trap close_session EXIT
# Opens a session of the Wine named unless one of it is open.
use_wine() {
    [ "$session" != "$1" ] || return 0
    close_session
    session=$1
    local start=$SECONDS
    open_wine_session "$1" "$wine_log" || {
        echo "test-windows.sh: the $1 Wine's prefix could not be made (see $wine_log)" >&2
        return 1
    }
    echo "==== the $1 Wine's session made in $((SECONDS - start)) s"
}

# Builds one Windows preset: the programs, the tests and the zip.
build_preset() {
    local preset=$1 start=$SECONDS
    cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" || return
    echo "==== $preset: built in $((SECONDS - start)) s"
}

# The i686 build compiles while the Wine session of its tests is made:
# making a prefix leaves the processor idle a good part of the time.
build_preset win32 &
win32_build=$!

# The Wine of the i686 tests, into win32: host, wow64 or none. The WoW64 one
# counts once it has started a 32-bit program here, its 32-bit command
# interpreter.
win32=host
if ! scripts/wow64-wine.sh needed; then
    use_wine host
else
    win32=none
    if scripts/wow64-wine.sh make && use_wine wow64; then
        if timeout 60 scripts/wine-run.sh 'C:\windows\syswow64\cmd.exe' /c ver >>"$wine_log" 2>&1; then
            win32=wow64
        else
            echo "test-windows.sh: the WoW64 Wine started no 32-bit program here (see $wine_log)" >&2
        fi
    fi
fi

# Runs one Windows build's tests under the Wine named; told none, runs
# nothing.
run_tests() {
    local preset=$1 wine=$2 start=$SECONDS
    [ "$wine" != none ] || return 0
    use_wine "$wine"
    ctest --preset "$preset" -j "$jobs" || return
    echo "==== $preset: tests under the $wine Wine in $((SECONDS - start)) s"
}

# How one build's tests ran, for the last line.
ran() {
    case $2 in
    host) echo "$1 under the host's Wine ($(TCPCLIENT_WINE=host scripts/wine-run.sh --version))" ;;
    wow64) echo "$1 under the WoW64 Wine of scripts/wow64-wine.sh ($(scripts/wow64-wine.sh wine --version))" ;;
    *) echo "$1 NOT RUN (the host's Wine runs no 32-bit programs here and the WoW64 Wine could not be made or started: see above; its tests were built, not run)" ;;
    esac
}

# The x86_64 tests take the session the i686 ones left open: a second prefix
# would cost a quarter of a minute on a small machine.
win64=host
[ "$win32" != wow64 ] || win64=wow64
wait "$win32_build"
run_tests win32 "$win32"
build_preset win64
run_tests win64 "$win64"

excluded=$(grep -A100 '^excluded=(' scripts/wine-run.sh | sed -n '2,/^)/p' | grep -v '^)' |
    grep -v '#' | xargs || true)
[ -z "$excluded" ] || echo "==== Left out under Wine (see scripts/wine-run.sh): $excluded"
echo "==== Windows tests: $(ran "i686 (win32)" "$win32"); $(ran "x86_64 (win64)" "$win64")"
