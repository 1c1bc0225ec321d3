#!/usr/bin/env python3
"""Runs the program with the accessibility bridge on and presses 发送命令
through AT-SPI, as a screen reader does, a second time while the answer to
the first press is awaited: the server holds that answer until the second
press has been made. The second press must run nothing: one command on the
wire, and the list as after one exchange.
Expects a private X server and D-Bus session around it.
Usage: atspi_press_during_wait.py PROGRAM"""

import sys

from atspi_session import (ANSWER, GREETING, ScriptedServer, fail, find, items, press,
                           program_window, wait_for)


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    # The answer to the first command waits until the second press is made.
    server = ScriptedServer(held=True)
    import pyatspi

    with program_window(sys.argv[1]) as frame:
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


if __name__ == "__main__":
    main()
