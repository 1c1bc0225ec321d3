#!/bin/sh
# Runs the AT-SPI check inside a private X server and D-Bus session. The X
# server's number starts from one drawn from this process's id, so test runs
# side by side on one machine do not race for the same display.
set -eu
here=$(dirname "$0")
start=$((100 + $$ % 800))
exec xvfb-run -a -n "$start" -s "-screen 0 1024x768x24" dbus-run-session -- \
    /usr/bin/python3 "$here/atspi_list.py" "$@"
