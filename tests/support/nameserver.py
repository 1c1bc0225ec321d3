#!/usr/bin/python3
"""The name server of the tests' offline namespace (scripts/offline.sh).

Answers every query over UDP on port 53 of 127.0.0.1 (and of each further
address given) from a table of its own and asks no one: tcpclient.test and 测试.tcpclient.test have the address
127.0.0.1, and no other name exists (NXDOMAIN). So a test can go through the
system's real lookup, both to an unknown name and to a known one, and get
the same answer on every machine, with nothing sent off it. A query it
cannot read gets no answer; the resolver's own time limit (resolv.conf)
bounds the wait for it.

Usage: nameserver.py READY_FILE [ADDRESS...]
Listens on 127.0.0.1 without ADDRESS, else on each ADDRESS (IPv4 or IPv6).
Writes READY_FILE once it listens, then serves until it is killed or its
parent ends (checked every second), so a run killed outright leaves none
behind.
"""

import os
import select
import socket
import struct
import sys

# 测试.tcpclient.test, a name that is not ASCII, in the international form
# Windows' wide lookup asks for it by.
KNOWN = {
    b"tcpclient.test": bytes([127, 0, 0, 1]),
    b"xn--0zwm56d.tcpclient.test": bytes([127, 0, 0, 1]),
}
TYPE_A = 1
CLASS_IN = 1
RESPONSE, AUTHORITATIVE, RECURSION_DESIRED, RECURSION_AVAILABLE = 0x8000, 0x0400, 0x0100, 0x0080
NAME_ERROR = 3


def read_question(query):
    """The one question's name (lower case), type, class and end, or None."""
    labels, pos = [], 12
    while pos < len(query):
        length = query[pos]
        if length == 0:
            end = pos + 5
            if end > len(query):
                return None
            qtype, qclass = struct.unpack("!HH", query[pos + 1 : end])
            return b".".join(labels).lower(), qtype, qclass, end
        if length > 63:  # a compressed name: no resolver sends one in a question
            return None
        labels.append(query[pos + 1 : pos + 1 + length])
        pos += 1 + length
    return None


def answer(query):
    """The reply to one query, or None for a datagram that is not one."""
    if len(query) < 12:
        return None
    ident, flags, questions = struct.unpack("!HHH", query[:6])
    question = read_question(query) if questions == 1 and not flags & RESPONSE else None
    if question is None:
        return None
    name, qtype, qclass, end = question
    address = KNOWN.get(name)
    records = b""
    if address is not None and qtype == TYPE_A and qclass == CLASS_IN:
        # The name as a pointer to the question's; not to be cached (TTL 0).
        records = b"\xc0\x0c" + struct.pack("!HHIH", TYPE_A, CLASS_IN, 0, 4) + address
    rcode = NAME_ERROR if address is None else 0
    reply_flags = RESPONSE | AUTHORITATIVE | (flags & RECURSION_DESIRED) | RECURSION_AVAILABLE | rcode
    header = struct.pack("!HHHHHH", ident, reply_flags, 1, 1 if records else 0, 0, 0)
    return header + query[12:end] + records


def main():
    parent = os.getppid()
    servers = []
    for address in sys.argv[2:] or ["127.0.0.1"]:
        server = socket.socket(socket.AF_INET6 if ":" in address else socket.AF_INET, socket.SOCK_DGRAM)
        server.bind((address, 53))
        servers.append(server)
    with open(sys.argv[1], "w"):
        pass
    while os.getppid() == parent:
        readable, _, _ = select.select(servers, [], [], 1)
        for server in readable:
            query, peer = server.recvfrom(512)
            reply = answer(query)
            if reply is not None:
                server.sendto(reply, peer)


if __name__ == "__main__":
    main()
