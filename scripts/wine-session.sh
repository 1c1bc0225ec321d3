# shellcheck shell=bash
# Sourced from the project's folder by the scripts that run Windows programs
# under Wine (scripts/test-windows.sh, scripts/bench-windows.sh): the private
# X server they run in and the Wine session they run the programs in.
#
# in_private_display SCRIPT ARGUMENTS... runs the script anew inside a
# private X server (tests/support/xvfb-session.sh), once the packages Wine
# needs are there; inside it, it returns and the script goes on.
#
# open_wine_session WINE LOG, inside the private X server, opens a session
# of the Wine named, host or wow64 (scripts/wow64-wine.sh; the name goes to
# TCPCLIENT_WINE, which scripts/wine-run.sh reads): one Wine prefix made for
# it in a temporary folder, with Wine's virtual desktop and the Chinese font
# names mapped to an installed CJK font (tests/windriver/prefix.reg), its
# Wine server and the session's own processes kept up until
# close_wine_session, which removes the prefix together with the Wine server
# that serves it. One session is open at a time. Each step's failure returns
# at once with status 1 (a WoW64 Wine's session opens as a test whether that
# Wine works here). Wine's own output goes to LOG: a background wineserver
# would hold a pipe open for seconds after the command ended.

in_private_display() {
    [ -z "${TCPCLIENT_WINDOWS_XVFB:-}" ] || return 0
    source scripts/packages.sh
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    TCPCLIENT_WINDOWS_XVFB=1 exec tests/support/xvfb-session.sh "$@"
}

wine_session_server=() # the open session's wineserver command; empty: none
wine_session_log=""
wine_session_prefix="" # the prefix the open session made

open_wine_session() {
    local wine=$1
    wine_session_log=$2
    wine_session_prefix=$(mktemp -d "${TMPDIR:-/tmp}/tcpclient-wine.XXXXXX") || return 1
    export WINEPREFIX=$wine_session_prefix
    export TCPCLIENT_WINE=$wine
    if [ "$wine" = host ]; then
        wine_session_server=(/usr/lib/wine/wineserver64)
        [ -x "${wine_session_server[0]}" ] || wine_session_server=(wineserver)
    else
        wine_session_server=(scripts/wow64-wine.sh wineserver)
    fi
    # One Wine server for the whole session, kept up between the programs.
    wine_server -p || return 1
    timeout 120 scripts/wine-run.sh wineboot --init >>"$wine_session_log" 2>&1 || return 1
    scripts/wine-run.sh regedit /S tests/windriver/prefix.reg >>"$wine_session_log" 2>&1 ||
        return 1
    # The desktop reads its settings when it starts, and wineboot has started
    # it already: the session that made the prefix ends (its registry saved),
    # so that the first program starts the desktop anew, as Wine's virtual
    # desktop.
    wine_server -k || return 1
    timeout 60 "${wine_session_server[@]}" -w || return 1
    wine_server -p || return 1
    # Wine ends the session's own processes (services, the desktop) whenever
    # no program of the prefix runs, and starts them again for the next one;
    # a program that starts while they end can wait many seconds for its
    # window. A command interpreter reading a pipe held open until the
    # session closes keeps them up throughout.
    mkfifo "$WINEPREFIX/keep-session" || return 1
    scripts/wine-run.sh cmd <"$WINEPREFIX/keep-session" >>"$wine_session_log" 2>&1 &
    exec 9>"$WINEPREFIX/keep-session"
    # The session is open once that interpreter answers: a program started
    # while its services and desktop still come up could wait for them past
    # its test's time limit.
    local up="tcpclient-wine-session-up-$$" tenths
    echo "echo $up" >&9
    for ((tenths = 0; tenths < 600; ++tenths)); do
        grep -q "$up" "$wine_session_log" && return 0
        sleep 0.1
    done
    echo "wine-session.sh: the session's command interpreter did not answer within 60 s" >&2
    return 1
}

# The open session's wineserver with the arguments, its output to the log.
wine_server() {
    "${wine_session_server[@]}" "$@" >>"$wine_session_log" 2>&1
}

close_wine_session() {
    [ ${#wine_session_server[@]} -gt 0 ] || return 0
    exec 9>&-
    "${wine_session_server[@]}" -k 2>/dev/null || true
    [ -z "$wine_session_prefix" ] || rm -rf "$wine_session_prefix"
    wine_session_server=()
    wine_session_prefix=""
}
