#!/usr/bin/env python3
"""A pointer on a headless wlroots compositor that has none: a virtual pointer
(zwlr_virtual_pointer_v1) moved to a place on the output and held there.

    wl_pointer.py X Y WIDTH HEIGHT SECONDS

Speaks the Wayland wire protocol itself, so that the tests need no client
library; WAYLAND_DISPLAY and XDG_RUNTIME_DIR name the compositor."""

import os
import socket
import struct
import sys
import time

MANAGER = "zwlr_virtual_pointer_manager_v1"


class Connection:
    def __init__(self):
        path = os.environ["WAYLAND_DISPLAY"]
        if not path.startswith("/"):
            path = os.path.join(os.environ["XDG_RUNTIME_DIR"], path)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload)

    def events(self, timeout):
        """Every event that arrives within timeout: (object, opcode, payload)."""
        self.sock.settimeout(timeout)
        found = []
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    break
                self.buffer += chunk
                while len(self.buffer) >= 8:
                    obj, word = struct.unpack("<II", self.buffer[:8])
                    size = word >> 16
                    if len(self.buffer) < size:
                        break
                    found.append((obj, word & 0xFFFF, self.buffer[8:size]))
                    self.buffer = self.buffer[size:]
        except socket.timeout:
            pass
        return found


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def main(argv):
    x, y, width, height, seconds = (int(v) for v in argv[1:6])
    c = Connection()
    registry = c.new_id()
    c.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    manager = None
    for obj, opcode, payload in c.events(2.0):
        if obj == registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack("<II", payload[:8])
            interface = payload[8:8 + length - 1].decode()
            if interface == MANAGER:
                manager = c.new_id()
                c.send(registry, 0, struct.pack("<I", name) + string(interface)
                       + struct.pack("<II", 1, manager))  # wl_registry.bind
    if manager is None:
        print(f"the compositor offers no {MANAGER}", file=sys.stderr)
        return 1
    pointer = c.new_id()
    c.send(manager, 0, struct.pack("<II", 0, pointer))  # create_virtual_pointer(no seat)
    stamp = int(time.monotonic() * 1000) & 0xFFFFFFFF
    # motion_absolute, then frame; once a little off, then on the place, as a hand arrives.
    for dx in (1, 0):
        c.send(pointer, 1, struct.pack("<IIIII", stamp, x + dx, y, width, height))
        c.send(pointer, 4)
        c.events(0.1)
        stamp += 100
    print("placed", flush=True)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        c.events(min(0.5, max(0.01, end - time.monotonic())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
