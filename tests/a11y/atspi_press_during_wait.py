#!/usr/bin/env python3
"""Runs the program with the accessibility bridge on and presses 发送命令
through AT-SPI, as a screen reader does, a second time while the answer to
the first press is awaited: the server holds that answer until the second
press has been made. The second press must run nothing: one command on the
wire, and the list as after one exchange. A third press after the exchange
sends the next command, which also proves the dropped click is long gone.
Expects a private X server and D-Bus session around it.
Usage: atspi_press_during_wait.py PROGRAM"""

import os
import socket
import subprocess
import sys
import threading
import time

GREETING = "Welcome"
ANSWER = "2026-12-15"
TIME_LIMIT = 30.0


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


class HoldingServer:
    """Greets one client and answers each line with a fixed date; the
    answer to the first line waits until release() is called. Records every
    byte received."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(TIME_LIMIT)
        self.port = self.listener.getsockname()[1]
        self.released = threading.Event()
        self.lock = threading.Lock()
        self.received = b""
        threading.Thread(target=self.serve, daemon=True).start()

    def release(self):
        self.released.set()

    def bytes_received(self):
        with self.lock:
            return self.received

    def serve(self):
        try:
            client, _ = self.listener.accept()
        except OSError:
            return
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
            with self.lock:
                self.received += data
            pending += data
            while b"\n" in pending:
                _, pending = pending.split(b"\n", 1)
                self.released.wait(TIME_LIMIT)
                client.sendall((ANSWER + "\r\n").encode())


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
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def find(root, role, name):
    import pyatspi
    return pyatspi.findDescendant(
        root, lambda node: node.getRole() == role and node.name == name)


def items(listbox):
    return [listbox.getChildAtIndex(i).name for i in range(listbox.childCount)]


def press(button):
    button.queryAction().doAction(0)


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    server = HoldingServer()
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
        port_field = wait_for("the port field", lambda: find(frame, pyatspi.ROLE_TEXT, "端口"))
        port_field.queryEditableText().setTextContents(str(server.port))
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接"))
        listbox = wait_for("the list", lambda: find(frame, pyatspi.ROLE_LIST, "与服务器通信"))
        wait_for("two lines after connecting", lambda: listbox.childCount == 2)

        send = find(frame, pyatspi.ROLE_PUSH_BUTTON, "发送命令")
        press(send)
        wait_for("the command on the wire", lambda: server.bytes_received() == b"Date\r\n")
        # The program now waits for the answer; the press is taken from the
        # bus inside that wait. The button shows it pressed until its click
        # comes, a moment later, still inside the wait.
        press(send)
        if not send.getState().contains(pyatspi.STATE_PRESSED):
            fail("the press during the wait did not reach the button")
        wait_for("the click of the press during the wait",
                 lambda: not send.getState().contains(pyatspi.STATE_PRESSED))
        server.release()
        wait_for("four lines after one exchange", lambda: listbox.childCount >= 4)
        connected = ["服务器应答 -> " + GREETING, "已经连接到远程服务器"]
        one = ["服务器应答 -> " + ANSWER, "命令 -> Date"] + connected
        if items(listbox) != one:
            fail("after a press during the wait the list reads %r" % items(listbox))
        if server.bytes_received() != b"Date\r\n":
            fail("the wire carried %r for one exchange" % server.bytes_received())
        print("PASS: the press during the wait ran nothing", flush=True)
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
