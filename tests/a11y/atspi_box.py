#!/usr/bin/env python3
"""Runs the program, connects through AT-SPI to a port where nothing
listens, and reads the refused connect's message box as a screen reader
finds it: the box, named by the application title, stands in the middle of
the screen within 2 pixels, frame included (with no window manager there is
no frame; under one, its _NET_FRAME_EXTENTS count). Expects a private X
server and D-Bus session around it (tests/support/xvfb-session.sh).
Usage: atspi_box.py PROGRAM [--openbox]: with --openbox, under that window
manager."""

import os
import socket
import subprocess
import sys

from atspi_session import extents, fail, find, press, program_window, wait_for

TITLE = "tcpclient"
TOLERANCE = 2
RESERVED = []  # the ports unused_port keeps


def unused_port():
    """A port of 127.0.0.1 that refuses connections: bound, never listening,
    and left so until this script ends, so that no other server takes it and
    no connect meets itself on it meanwhile."""
    reserved = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    reserved.bind(("127.0.0.1", 0))
    RESERVED.append(reserved)
    return reserved.getsockname()[1]


def screen_size():
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if "dimensions:" in line:
            width, height = line.split()[1].split("x")
            return int(width), int(height)
    fail("xdpyinfo names no screen size")


def start_openbox():
    """Starts openbox and waits until it manages the screen."""
    process = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    wait_for("openbox", lambda: "window id" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
    return process


def frame_extents(title):
    """The left, right, top and bottom of the frame the window manager drew
    around the window of this name; none without a window manager."""
    info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True)
    ids = [word for word in info.stdout.split() if word.startswith("0x")]
    if not ids:
        return (0, 0, 0, 0)
    extents = subprocess.run(["xprop", "-id", ids[0], "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    if "=" not in extents:
        return (0, 0, 0, 0)
    return tuple(int(n) for n in extents.split("=")[1].split(","))


def frame_of(node):
    """The box with its frame, if any: x, y, width, height."""
    x, y, width, height = extents(node)
    left, right, top, bottom = frame_extents(TITLE)
    return x - left, y - top, width + left + right, height + top + bottom


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--openbox"]):
        fail(__doc__)
    import pyatspi

    width, height = screen_size()
    window_manager = start_openbox() if sys.argv[2:] else None
    with program_window(sys.argv[1]) as frame:
        port_field = wait_for("the port field", lambda: find(frame, pyatspi.ROLE_TEXT, "端口"))
        port_field.queryEditableText().setTextContents(str(unused_port()))
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接"))
        app = frame.parent
        box = wait_for("the message box", lambda: next(
            (w for w in app if w is not None and w.name == TITLE), None))
        expected = (width / 2, height / 2)

        def centre_offset():
            x, y, w, h = frame_of(box)
            return (x + w / 2 - expected[0], y + h / 2 - expected[1])

        def centred():
            dx, dy = centre_offset()
            return abs(dx) <= TOLERANCE and abs(dy) <= TOLERANCE

        # The box is placed once its size is known; a reader may ask before.
        try:
            wait_for("the box in the middle of the screen", centred)
        except SystemExit:
            fail("the box at %r is off the middle of the %d x %d screen by %r"
                 % (frame_of(box), width, height, centre_offset()))
        print("PASS: the box at %r, its centre off the screen's by %r"
              % (frame_of(box), centre_offset()), flush=True)
    if window_manager:
        window_manager.terminate()
        window_manager.wait(timeout=10)


if __name__ == "__main__":
    main()
