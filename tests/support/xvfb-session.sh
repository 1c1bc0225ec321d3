#!/usr/bin/env bash
# Runs a command inside a private X server and D-Bus session, for the tests
# and benchmarks that need a real display.
#
# Xvfb picks its own display (-displayfd: it takes the first number whose lock
# it can create, so runs side by side never race for one) and writes the
# number once it listens. The command starts only after the server answers
# xdpyinfo, within a bound. -noreset keeps the server from resetting when
# its last client (that xdpyinfo) leaves: a client that connects during such
# a reset is refused, which made the program fail now and then to open its
# display. The X server ends with the command.
# Usage: xvfb-session.sh COMMAND [ARGUMENTS...]
set -euo pipefail
readonly limit_tenths=300 # 30 s for the X server to come up

for tool in Xvfb xdpyinfo dbus-run-session; do
    command -v "$tool" >/dev/null || {
        echo "xvfb-session.sh: $tool missing (packages xvfb, x11-utils, dbus)" >&2
        exit 1
    }
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-session.XXXXXX")
xvfb=""
# Ends the X server: asked first, killed when it has not ended within 5 s.
stop() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$workdir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

: >"$workdir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$workdir/display" \
    2>"$workdir/xvfb.log" &
xvfb=$!

display=""
for ((i = 0; i < limit_tenths; ++i)); do
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "xvfb-session.sh: Xvfb ended at start:" >&2
        cat "$workdir/xvfb.log" >&2
        exit 1
    fi
    if [ -z "$display" ] && [ -s "$workdir/display" ]; then
        display=$(tr -dc 0-9 <"$workdir/display")
    fi
    if [ -n "$display" ] && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1; then
        break
    fi
    sleep 0.1
done
if ((i == limit_tenths)); then
    echo "xvfb-session.sh: the X server did not answer within $((limit_tenths / 10)) s" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$display"
# A runtime folder of the session's own: the accessibility bus puts its
# socket there, named after the display (at-spi/bus_N), and display numbers
# come back soon after a session ends. In a shared folder the bus of an
# earlier session on the same number, ending late, removed the socket of the
# next one, whose screen-reader check then found no bus.
mkdir -m 0700 "$workdir/runtime"
export XDG_RUNTIME_DIR="$workdir/runtime"
echo "xvfb-session.sh: X server $xvfb on :$display" >&2
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
