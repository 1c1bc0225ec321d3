# shellcheck shell=bash
# Sourced by scripts/bench-windows.sh, from the project's folder: the host
# Wine's prefix and session as scripts/test-windows.sh sets them up for its
# tests.
#
# in_private_display SCRIPT ARGUMENTS... runs the script anew inside a
# private X server (tests/support/xvfb-session.sh), once the packages Wine
# needs are there; inside it, it returns and the script goes on.
#
# start_wine_session LOG, inside the private X server, makes one Wine
# prefix for the run in a temporary folder, with Wine's virtual desktop and
# the Chinese font names mapped to an installed CJK font
# (tests/windriver/prefix.reg), and keeps its session up until the script
# ends; the prefix is gone at the end together with the Wine server that
# serves it. Wine's own output goes to LOG: a background wineserver would
# hold a pipe open for seconds after the command ended.

in_private_display() {
    [ -z "${TCPCLIENT_WINDOWS_XVFB:-}" ] || return 0
    source scripts/packages.sh
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    TCPCLIENT_WINDOWS_XVFB=1 exec tests/support/xvfb-session.sh "$@"
}

start_wine_session() {
    local log=$1
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tcpclient-wine.XXXXXX")
    export WINEPREFIX
    wineserver=/usr/lib/wine/wineserver64
    [ -x "$wineserver" ] || wineserver=wineserver
    trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

    # One Wine server for the whole run, kept up between the programs.
    "$wineserver" -p >"$log" 2>&1
    scripts/wine-run.sh wineboot --init >>"$log" 2>&1
    scripts/wine-run.sh regedit /S tests/windriver/prefix.reg >>"$log" 2>&1
    # The desktop reads its settings when it starts, and wineboot has started
    # it already: the session that made the prefix ends (its registry saved),
    # so that the first program starts the desktop anew, as Wine's virtual
    # desktop.
    "$wineserver" -k
    "$wineserver" -w
    "$wineserver" -p >>"$log" 2>&1
    # Wine ends the session's own processes (services, the desktop) whenever
    # no program of the prefix runs, and starts them again for the next one;
    # a program that starts while they end can wait many seconds for its
    # window. A command interpreter reading a pipe held open until the end of
    # the run keeps the session up throughout.
    local keep_session=$WINEPREFIX/keep-session
    mkfifo "$keep_session"
    scripts/wine-run.sh cmd <"$keep_session" >>"$log" 2>&1 &
    exec 9>"$keep_session"
}
