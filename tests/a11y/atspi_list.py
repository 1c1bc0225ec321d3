#!/usr/bin/env python3
"""Runs the program with the accessibility bridge on and reads it the way a
screen reader does: the window as a frame named by its caption, the port set
and the connect and send buttons pressed through AT-SPI, and the
communication list read item by item, before and after a second connect
clears it, against a scripted server on 127.0.0.1. Expects a private D-Bus session (dbus-run-session) around it.
Usage: atspi_list.py PROGRAM"""

import sys

from atspi_session import (ANSWER, GREETING, ScriptedServer, fail, find, items, press,
                           program_window, wait_for)


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    server = ScriptedServer()
    import pyatspi

    with program_window(sys.argv[1]) as frame:
        port_field = wait_for("the port field", lambda: find(frame, pyatspi.ROLE_TEXT, "端口"))
        port_field.queryEditableText().setTextContents(str(server.port))
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接"))

        listbox = wait_for("the list", lambda: find(frame, pyatspi.ROLE_LIST, "与服务器通信"))
        wait_for("two lines after connecting", lambda: listbox.childCount == 2)
        connected = ["服务器应答 -> " + GREETING, "已经连接到远程服务器"]
        if items(listbox) != connected:
            fail("after connecting the list reads %r" % items(listbox))

        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "发送命令"))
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
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "断开"))
        wait_for("the disconnect's line", lambda: listbox.childCount == 5)
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "连接"))
        wait_for("two lines after connecting again", lambda: listbox.childCount == 2)
        if items(listbox) != connected:
            fail("after connecting again the list reads %r" % items(listbox))
        print("PASS: list reads %r" % items(listbox), flush=True)


if __name__ == "__main__":
    main()
