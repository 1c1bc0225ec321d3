#!/bin/sh
# Runs the AT-SPI check inside a private X server and D-Bus session.
set -eu
here=$(dirname "$0")
exec "$here/../support/xvfb-session.sh" /usr/bin/python3 "$here/atspi_list.py" "$@"
