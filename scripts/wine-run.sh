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
    exec "$(dirname "$0")/wow64-wine.sh" wine "$@"
fi
# Debian's wine64 package puts the loader here; elsewhere it is on the PATH.
# It hands a 32-bit program to the 32-bit loader beside it (package wine32).
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
    echo "wine-run.sh: Wine not found (/usr/lib/wine/wine64, wine64 or wine on the PATH);" \
        "install the package wine64" >&2
    exit 127
fi
exec "$wine" "$@"
