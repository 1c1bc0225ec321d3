#!/usr/bin/env bash
# The window benchmark with a screen reader's bridge on and listening: a
# private X server and D-Bus session, the accessibility bus, and a listener
# for list changes and focus, as a screen reader registers them.
# Usage: bench_window_a11y.sh path/to/bench_window [benchmark options]
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inside "$@"
fi
shift
bench=$1
shift
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
sleep 1
/usr/bin/python3 - <<'PY' &
import pyatspi
from gi.repository import GLib
for event in ("object:children-changed", "object:state-changed", "focus:"):
    pyatspi.Registry.registerEventListener(lambda e: None, event)
GLib.timeout_add_seconds(600, pyatspi.Registry.stop)
pyatspi.Registry.start()
PY
listener=$!
sleep 2
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bench" "$@" || status=$?
kill "$listener" "$launcher" 2>/dev/null || true
exit "${status:-0}"
