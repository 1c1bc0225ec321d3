"""What the AT-SPI checks share: the accessibility bus, the program started
with its accessibility bridge on and found there as a screen reader finds
it, and bounded waits on what the reader sees. Expects a private X server and
D-Bus session around the check (tests/support/xvfb-session.sh), and the
scripted server the program talks to."""

import contextlib
import os
import socket
import subprocess
import sys
import threading
import time

CAPTION = "基于tcp的简单客户/服务器程序－客户端"
TIME_LIMIT = 30.0
GREETING = "Welcome"
ANSWER = "2026-12-15"


class ScriptedServer:
    """Serves one client after another on 127.0.0.1: greets it and answers
    each line with a fixed date. Records every byte received. A held server
    keeps its answers back until release() is called."""

    def __init__(self, held=False):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(TIME_LIMIT)
        self.port = self.listener.getsockname()[1]
        self.released = threading.Event()
        if not held:
            self.released.set()
        self.lock = threading.Lock()
        self.received = b""
        threading.Thread(target=self.serve, daemon=True).start()

    def release(self):
        self.released.set()

    def bytes_received(self):
        with self.lock:
            return self.received

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.answer(client)

    def answer(self, client):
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


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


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


def extents(node):
    """Where the reader is told the node stands: x, y, width, height."""
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


@contextlib.contextmanager
def program_window(program_path):
    """Starts the bus and the program, yields its window as the reader sees
    it (a frame named by the caption), and ends both afterwards."""
    bus = start_accessibility_bus()
    import pyatspi

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([program_path], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        name = os.path.basename(program_path)
        app = wait_for("the program on the AT-SPI bus", lambda: next(
            (a for a in desktop if a is not None and a.name == name), None))
        frame = wait_for("the window", lambda: app.getChildAtIndex(0))
        if frame.getRole() != pyatspi.ROLE_FRAME or frame.name != CAPTION:
            fail("window is %s named %r" % (frame.getRoleName(), frame.name))
        yield frame
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
        bus.terminate()
        bus.wait(timeout=10)
