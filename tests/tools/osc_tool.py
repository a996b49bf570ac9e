#!/usr/bin/env python3
"""OSC traffic for the receiver tests, made with python3-liblo and raw sockets of the system Python.

    osc_tool.py nested                  hex of a packet: bundles of liblo nested in one another
    osc_tool.py bundle PORT             a liblo bundle of three messages to 127.0.0.1:PORT
    osc_tool.py raw PORT NAME           one raw datagram (see DATAGRAMS), then the message "/done"
    osc_tool.py raw-only PORT NAME      the raw datagram alone
    osc_tool.py flood PORT COUNT RATE   COUNT messages "/f", RATE a second, then "/done"
    osc_tool.py reply-server [PORT [N]] a liblo server on PORT (else a free one): prints the port,
                                        then the first N messages it gets (default 1), one a line
                                        ("path types arg..."), and exits
    osc_tool.py send PORT FILE          sends each line of FILE to 127.0.0.1:PORT with liblo, one
                                        message each, written as oscsend's arguments are:
                                        "address [types [values...]]" (T and F take no value)
    osc_tool.py hold-port               holds a free 127.0.0.1 port with SO_REUSEADDR set, prints it
                                        and keeps it for a minute (or until killed)
"""

import socket
import struct
import sys
import time

import liblo


def padded(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def padded_bytes(data):
    data += b"\0"
    return data + b"\0" * (-len(data) % 4)


def message(address, tags="", data=b""):
    return padded(address) + (padded("," + tags) if tags or data else b"") + data


def bundle(*elements, sizes=None):
    out = b"#bundle\0" + b"\0" * 7 + b"\1"
    for i, element in enumerate(elements):
        size = len(element) if sizes is None or sizes[i] is None else sizes[i]
        out += struct.pack(">I", size) + element
    return out


def nested(levels, inner):
    """`inner` inside `levels` bundles, each holding the next."""
    packet = inner
    for _ in range(levels):
        packet = bundle(packet)
    return packet


def tiny_bundle(total):
    element = message("/a")
    count = (total - 16) // (4 + len(element))
    return bundle(*([element] * count))


DATAGRAMS = {
    "two-bytes": b"/a",
    "bad-padding": b"/abcd\0\0",
    "no-type-tags": padded("/abc") + struct.pack(">I", 1),
    "unknown-type-tag": message("/abc", "x"),
    "truncated-blob": message("/abc", "b", struct.pack(">I", 8) + b"1234"),
    "oversized-blob": message("/abc", "b", struct.pack(">I", 0x7FFFFFFF) + b"1234"),
    "nested-7": bundle(nested(7, message("/deep"))),
    "nested-8": bundle(nested(8, message("/deep")), message("/after")),
    "size-0": bundle(b"", message("/next")),
    "size-7fffffff": bundle(message("/first"), b"", sizes=[None, 0x7FFFFFFF]),
    "size-80000000": bundle(message("/first"), b"", sizes=[None, 0x80000000]),
    "empty": b"",
    # A 60 kB address with control characters, an escape sequence and bytes that are no UTF-8.
    "messy-address": padded_bytes(b"/vesk/" + b"x" * 60000 + b"\x01\x1b[31m\xff\xfe\x7f\r\nend") + padded(",i")
    + struct.pack(">i", 1),
    # The largest datagram IPv4 carries, in 8-byte messages.
    "tiny-elements": tiny_bundle(65504),
}


def send(port, data):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.sendto(data, ("127.0.0.1", port))


def capture(packet_source):
    """The bytes liblo sends for a message or bundle, caught on a socket of our own."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        liblo.send(("127.0.0.1", s.getsockname()[1]), packet_source)
        return s.recv(65536)


def main(argv):
    command = argv[1]
    if command == "nested":
        # python3-liblo writes flat bundles only; its bundles are nested here as whole elements.
        first = capture(liblo.Bundle(liblo.Message("/one", 1), liblo.Message("/two", 2.5)))
        second = capture(liblo.Bundle(liblo.Message("/four", "four")))
        third = capture(liblo.Message("/three", "x", 3))
        print(bundle(first, third, bundle(second, capture(liblo.Message("/five")))).hex())
    elif command == "bundle":
        liblo.send(("127.0.0.1", int(argv[2])),
                   liblo.Bundle(liblo.Message("/first", 1), liblo.Message("/second", 2.0), liblo.Message("/third", "three")))
    elif command in ("raw", "raw-only"):
        port = int(argv[2])
        send(port, DATAGRAMS[argv[3]])
        if command == "raw":
            send(port, message("/done"))
    elif command == "flood":
        port, count, rate = int(argv[2]), int(argv[3]), float(argv[4])
        data = message("/f", "i", struct.pack(">i", 1))
        start = time.monotonic()
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            for i in range(count):
                # Paced, so that the datagrams reach the receiver instead of overflowing the
                # socket's buffer.
                delay = start + i / rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                s.sendto(data, ("127.0.0.1", port))
        send(port, message("/done"))
    elif command == "reply-server":
        port = int(argv[2]) if len(argv) > 2 else None
        wanted = int(argv[3]) if len(argv) > 3 else 1
        try:
            server = liblo.Server(port) if port else liblo.Server()
        except liblo.ServerError:
            return 1
        print(server.port, flush=True)
        received = []
        server.add_method(None, None, lambda path, args, types: received.append((path, types, args)))
        printed = 0
        for _ in range(300):
            server.recv(100)
            while printed < len(received) and printed < wanted:
                path, types, args = received[printed]
                print(" ".join([path, types] + [str(a) for a in args]), flush=True)
                printed += 1
            if printed >= wanted:
                return 0
        return 1
    elif command == "send":
        port = int(argv[2])
        target = liblo.Address("127.0.0.1", port)
        with open(argv[3]) as lines:
            for line in lines:
                words = line.split()
                if not words:
                    continue
                msg = liblo.Message(words[0])
                values = iter(words[2:])
                for tag in words[1] if len(words) > 1 else "":
                    if tag in "TF":
                        msg.add((tag, tag == "T"))
                    elif tag == "i":
                        msg.add((tag, int(next(values))))
                    elif tag == "f":
                        msg.add((tag, float(next(values))))
                    else:
                        msg.add((tag, next(values)))
                liblo.send(target, msg)
                # Paced, so that the datagrams reach the receiver instead of overflowing the
                # socket's buffer.
                time.sleep(0.001)
    elif command == "hold-port":
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind(("127.0.0.1", 0))
            print(s.getsockname()[1], flush=True)
            time.sleep(60)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
