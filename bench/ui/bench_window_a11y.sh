#!/usr/bin/env bash
# The window benchmark with a screen reader's bridge on and listening: a
# private X server and D-Bus session, the accessibility bus, and a listener
# for list changes and focus, as a screen reader registers them.
# Usage: bench_window_a11y.sh path/to/bench_window [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inside ]; then
    exec "$here/../../tests/support/xvfb-session.sh" "$0" --inside "$@"
fi
shift
bench=$1
shift

# Waits (at most 30 s) until the command given succeeds.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 300); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "bench_window_a11y.sh: $what did not come up within 30 s" >&2
    exit 1
}

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
wait_until "the accessibility bus" dbus-send --session --print-reply --dest=org.a11y.Bus \
    /org/a11y/bus org.a11y.Bus.GetAddress

ready=$(mktemp)
/usr/bin/python3 - "$ready" <<'PY' &
import sys
import pyatspi
from gi.repository import GLib
for event in ("object:children-changed", "object:state-changed", "focus:"):
    pyatspi.Registry.registerEventListener(lambda e: None, event)
GLib.timeout_add_seconds(600, pyatspi.Registry.stop)



def tell_listening():
    with open(sys.argv[1], "w") as ready:
        ready.write("listening")
    return False  # once


GLib.idle_add(tell_listening)
pyatspi.Registry.start()
PY
listener=$!
wait_until "the listener" test -s "$ready"
rm -f "$ready"

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bench" "$@" || status=$?
kill "$listener" "$launcher" 2>/dev/null || true
exit "${status:-0}"
