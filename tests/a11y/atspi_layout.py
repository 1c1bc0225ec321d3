#!/usr/bin/env python3
"""Runs the program on a screen of 96, 120 or 144 pixels per inch (Xft.dpi,
read from the X server's resources as the desktop sets it) and reads, as a
screen reader does, the window's size and the connect button's place: the
window keeps its client size, and the button stands where the layout's own
rule puts it, scaled by the text height the resolution gives (13, 16 and 20
pixels against the design's 13). What the reader is told is what is drawn:
Qt's own scaling would report the unscaled places. Expects a private X
server and D-Bus session around it (tests/support/xvfb-session.sh), one
for each run: the reader's connection stays with the first bus it found.
Usage: atspi_layout.py PROGRAM DPI"""

import subprocess
import sys

from atspi_session import extents, fail, find, program_window, wait_for

CLIENT_SIZE = (422, 369)
# Xft.dpi: 连接's left, top, width and height within the window.
CONNECT_AT = {
    96: (82, 69, 75, 25),
    120: (101, 85, 92, 31),
    144: (126, 106, 115, 38),
}


def set_screen_dpi(dpi):
    subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                    "RESOURCE_MANAGER", "Xft.dpi:\t%d\n" % dpi], check=True)


def main():
    if len(sys.argv) != 3 or int(sys.argv[2]) not in CONNECT_AT:
        fail(__doc__)
    import pyatspi

    dpi = int(sys.argv[2])
    set_screen_dpi(dpi)
    with program_window(sys.argv[1]) as frame:
        button = wait_for("连接", lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接"))
        # Until the window has its size the reader may see the one the
        # toolkit started with.
        wait_for("the window's client size", lambda: extents(frame)[2:] == CLIENT_SIZE)
        x, y, _, _ = extents(frame)
        bx, by, width, height = extents(button)
        seen = (bx - x, by - y, width, height)
        if seen != CONNECT_AT[dpi]:
            fail("at %d dpi 连接 is at %r, not %r" % (dpi, seen, CONNECT_AT[dpi]))
    print("PASS: at %d dpi 连接 at %r in a %d x %d window" % (dpi, seen, *CLIENT_SIZE), flush=True)


if __name__ == "__main__":
    main()
