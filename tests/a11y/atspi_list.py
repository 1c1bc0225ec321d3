#!/usr/bin/env python3
"""Runs the program with the accessibility bridge on and reads it the way a
screen reader does: the window as a frame named by its caption, the port set
and the connect and send buttons pressed through AT-SPI, and the
communication list read item by item, before and after a second connect
clears it, against a scripted server on 127.0.0.1. Expects a private D-Bus session (dbus-run-session) around it.
Usage: atspi_list.py PROGRAM"""

import os
import socket
import subprocess
import sys
import threading
import time

CAPTION = "基于tcp的简单客户/服务器程序－客户端"
GREETING = "Welcome"
ANSWER = "2026-12-15"
TIME_LIMIT = 30.0


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def scripted_server():
    """Greets each client in turn and answers each line with a fixed date."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(TIME_LIMIT)

    def serve():
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            answer(client)

    def answer(client):
        client.settimeout(TIME_LIMIT)
        client.sendall((GREETING + "\r\n").encode())
        pending = b""
        while True:
            try:
                data = client.recv(4096)
            except OSError:
                return
            if not data:
                return
            pending += data
            while b"\n" in pending:
                _, pending = pending.split(b"\n", 1)
                client.sendall((ANSWER + "\r\n").encode())

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def start_accessibility_bus():
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("no D-Bus session bus; run under dbus-run-session")
    if not os.access(launcher, os.X_OK):
        fail(launcher + " missing: install at-spi2-core")
    process = subprocess.Popen([launcher, "--launch-immediately"])
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            capture_output=True, text=True)
        if reply.returncode == 0 and "unix:" in reply.stdout:
            return process
        time.sleep(0.2)
    process.kill()
    fail("the AT-SPI bus did not start (at-spi-bus-launcher gave no address)")


def wait_for(what, probe):
    deadline = time.monotonic() + TIME_LIMIT
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the tree may change under a query
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def find(root, role, name):
    import pyatspi
    return pyatspi.findDescendant(
        root, lambda node: node.getRole() == role and node.name == name)


def items(listbox):
    return [listbox.getChildAtIndex(i).name for i in range(listbox.childCount)]


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    port = scripted_server()
    bus = start_accessibility_bus()
    import pyatspi

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        name = os.path.basename(sys.argv[1])
        app = wait_for("the program on the AT-SPI bus", lambda: next(
            (a for a in desktop if a is not None and a.name == name), None))
        frame = wait_for("the window", lambda: app.getChildAtIndex(0))
        if frame.getRole() != pyatspi.ROLE_FRAME or frame.name != CAPTION:
            fail("window is %s named %r" % (frame.getRoleName(), frame.name))

        port_field = wait_for("the port field", lambda: find(frame, pyatspi.ROLE_TEXT, "端口"))
        port_field.queryEditableText().setTextContents(str(port))
        find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接").queryAction().doAction(0)

        listbox = wait_for("the list", lambda: find(frame, pyatspi.ROLE_LIST, "与服务器通信"))
        wait_for("two lines after connecting", lambda: listbox.childCount == 2)
        connected = ["服务器应答 -> " + GREETING, "已经连接到远程服务器"]
        if items(listbox) != connected:
            fail("after connecting the list reads %r" % items(listbox))

        find(frame, pyatspi.ROLE_PUSH_BUTTON, "发送命令").queryAction().doAction(0)
        wait_for("four lines after a send", lambda: listbox.childCount == 4)
        expected = ["服务器应答 -> " + ANSWER, "命令 -> Date"] + connected
        if items(listbox) != expected:
            fail("after a send the list reads %r" % items(listbox))
        for i in range(listbox.childCount):
            item = listbox.getChildAtIndex(i)
            if item.getRole() != pyatspi.ROLE_LIST_ITEM:
                fail("line %d is %s" % (i, item.getRoleName()))
            if item.getState().contains(pyatspi.STATE_SELECTED):
                fail("line %d is selected though none was picked" % i)

        # A second connect clears the list: the reader sees only the new
        # lines, not the items of the old ones.
        find(frame, pyatspi.ROLE_PUSH_BUTTON, "断开").queryAction().doAction(0)
        wait_for("the disconnect's line", lambda: listbox.childCount == 5)
        find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接").queryAction().doAction(0)
        wait_for("two lines after connecting again", lambda: listbox.childCount == 2)
        if items(listbox) != connected:
            fail("after connecting again the list reads %r" % items(listbox))
        print("PASS: list reads %r" % items(listbox), flush=True)
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
        bus.terminate()
        bus.wait(timeout=10)


if __name__ == "__main__":
    main()
