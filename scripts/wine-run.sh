#!/usr/bin/env bash
# Runs a Windows program of the cross builds under Wine: quiet, in the
# prefix $WINEPREFIX (scripts/test-windows.sh makes a temporary one; by
# default a folder of this user under /tmp), on the X display $DISPLAY, which
# the program's window needs (scripts/test-windows.sh runs in a private X
# server). CMake runs the test programs through it. The Wine is the host's,
# or with TCPCLIENT_WINE=wow64 the one that runs 32-bit programs in a 64-bit
# process (scripts/wow64-wine.sh), where the host's runs none.
set -euo pipefail

export WINEDEBUG=-all
# Windows come up on X only, and there are no Mono or Gecko installers.
unset WAYLAND_DISPLAY
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/tcpclient-wine-$(id -u)}"

# Tests that cannot run under Wine, by name, each with the reason. They are
# left out of the list the test programs report, so ctest never sees them.
excluded=(
    # None today: every test of the component runs under Wine. Name a test
    # here, with the reason, when one cannot.
)
if [ -z "${GTEST_FILTER:-}" ] && [ ${#excluded[@]} -gt 0 ]; then
    GTEST_FILTER="-$(IFS=:; echo "${excluded[*]}")"
    export GTEST_FILTER
fi

if [ "${TCPCLIENT_WINE:-host}" = wow64 ]; then
    wine=("$(dirname "$0")/wow64-wine.sh" wine)
else
    # Debian's wine64 package puts the loader here; elsewhere it is on the
    # PATH. It hands a 32-bit program to the 32-bit loader beside it
    # (package wine32).
    loader=/usr/lib/wine/wine64
    [ -x "$loader" ] || loader=$(command -v wine64 || command -v wine || true)
    if [ -z "$loader" ]; then
        echo "wine-run.sh: Wine not found (/usr/lib/wine/wine64, wine64 or wine on the PATH);" \
            "install the package wine64" >&2
        exit 127
    fi
    wine=("$loader")
fi

# A program that marks its start: the test programs create the file named
# by TCPCLIENT_START_MARKER before any code of their own runs
# (tests/support/startmarker_win32.cpp).
marks_its_start() { [ -f "$1" ] && grep -qa TCPCLIENT_START_MARKER "$1"; }
if [ $# -eq 0 ] || ! marks_its_start "$1"; then
    exec "${wine[@]}" "$@"
fi

# Now and then, under load, the host's Wine 8 ends a start with status 1
# some 16 ms after it began, having printed nothing. Such a start, and only
# a start that provably ran none of the program's code (it failed, and its
# marker is not there), is made once more; it is named in the prefix's
# never-started, which scripts/test-windows.sh prints. A program that ran
# and failed is never started again.
marker=$(mktemp -u "${TMPDIR:-/tmp}/tcpclient-started.XXXXXX")
trap 'rm -f "$marker"' EXIT
export TCPCLIENT_START_MARKER="Z:$marker"
status=0
"${wine[@]}" "$@" || status=$?
if [ "$status" -ne 0 ] && [ ! -e "$marker" ]; then
    echo "wine-run.sh: Wine ended with status $status before the program ran (no start marker); started once more: $*" >&2
    echo "status $status: $*" >>"$WINEPREFIX/never-started"
    status=0
    "${wine[@]}" "$@" || status=$?
fi
exit "$status"
