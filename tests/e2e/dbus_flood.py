#!/usr/bin/env python3
"""A D-Bus peer that floods the tray icon, on a session bus of the test's own
with the session bus's own limits: ContextMenu calls by the ten thousand, a
peer that sends GetAll and Introspect by the hundred thousand and never reads
its socket,
Activate at ten thousand a second. Each time the program lives, stays small,
answers another peer and takes the user's click."""

import argparse
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program,  # noqa: E402
                     log, main, require, wait_for)

ITEM_PATH = "/StatusNotifierItem"
ITEM = "org.kde.StatusNotifierItem"
MENU_PATH = "/MenuBar"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
# cmdHide in the design, twips.
HIDE_BUTTON = (5160, 240, 1215, 375)
# Generous: the program shown takes about 35 MiB; the floods took it to 88 MiB and 1 GiB.
RSS_BOUND_KIB = 200 * 1024
HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_host.py")

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--case", required=True, choices=["context-menu", "silent-reader", "activate"])
parser.add_argument("--logs", required=True, help="folder for the trace")
parser.add_argument("--screenshots", required=True)
args = parser.parse_args()


class Message:
    """One method call in the wire format, little-endian, built by hand."""

    def __init__(self):
        self.b = bytearray()

    def align(self, n):
        self.b += b"\0" * (-len(self.b) % n)

    def u32(self, v, fmt="<I"):
        self.align(4)
        self.b += struct.pack(fmt, v)

    def string(self, s):
        e = s.encode()
        self.u32(len(e))
        self.b += e + b"\0"

    def signature(self, s):
        e = s.encode()
        self.b += bytes([len(e)]) + e + b"\0"

    @classmethod
    def reply(cls, serial, reply_serial, destination):
        m = cls()
        m.b += b"l\x02\x00\x01"
        m.u32(0)
        m.u32(serial)
        m.u32(0)
        m.align(8)
        m.b += bytes([5])
        m.signature("u")
        m.u32(reply_serial)
        m.align(8)
        m.b += bytes([6])
        m.signature("s")
        m.string(destination)
        struct.pack_into("<I", m.b, 12, len(m.b) - 16)
        m.align(8)
        return bytes(m.b)

    @classmethod
    def call(cls, serial, destination, path, interface, member, sig="", values=()):
        m = cls()
        m.b += b"l\x01\x00\x01"
        m.u32(0)  # body length, below
        m.u32(serial)
        m.u32(0)  # header fields' length, below
        fields = [(1, "o", path), (3, "s", member), (6, "s", destination)]
        if interface:
            fields.append((2, "s", interface))
        if sig:
            fields.append((8, "g", sig))
        for code, kind, value in fields:
            m.align(8)
            m.b += bytes([code])
            m.signature(kind)
            m.signature(value) if kind == "g" else m.string(value)
        struct.pack_into("<I", m.b, 12, len(m.b) - 16)
        m.align(8)
        body = len(m.b)
        for kind, value in zip(sig, values):
            m.string(value) if kind == "s" else m.u32(value, "<i")
        struct.pack_into("<I", m.b, 4, len(m.b) - body)
        return bytes(m.b)


class RawPeer:
    """A peer on its own socket: it authenticates, says Hello, and then sends what
    it is told; it reads its socket only when asked to (a thread that discards)."""

    def __init__(self, address, reads):
        path = address.split("unix:path=", 1)[1].split(",", 1)[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        answer = self.sock.recv(256)
        if not answer.startswith(b"OK"):
            raise Failure(f"the bus refused the flooding peer: {answer!r}")
        self.sock.sendall(b"BEGIN\r\n")
        self.serial = 1
        self.sock.sendall(Message.call(1, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "Hello"))
        self.read = 0
        self.lock = threading.Lock()
        if reads:
            threading.Thread(target=self._discard, daemon=True).start()

    def _discard(self):
        """Reads everything; answers a Ping, as every D-Bus library does by itself."""
        pending = b""
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    return
                self.read += len(data)
                pending += data
                while len(pending) >= 16:
                    body, fields = struct.unpack_from("<I4xI", pending, 4)
                    size = 16 + fields + (-fields % 8) + body
                    if len(pending) < size:
                        break
                    message, pending = pending[:size], pending[size:]
                    self._answer_ping(message, fields)
        except OSError:
            return

    def _answer_ping(self, message, length):
        if message[1] != 1:  # method calls only
            return
        serial = struct.unpack_from("<I", message, 8)[0]
        found, at = {}, 16
        while at < 16 + length:
            at += -at % 8
            code, kind = message[at], chr(message[at + 2])
            at += 4
            if kind == "g":
                n = message[at]
                value, at = message[at + 1:at + 1 + n].decode(), at + n + 2
            elif kind == "u":
                at += -at % 4
                value, at = struct.unpack_from("<I", message, at)[0], at + 4
            else:
                at += -at % 4
                n = struct.unpack_from("<I", message, at)[0]
                value, at = message[at + 4:at + 4 + n].decode(), at + n + 5
            found[code] = value
        if found.get(3) == "Ping" and found.get(2, "org.freedesktop.DBus.Peer") == "org.freedesktop.DBus.Peer":
            with self.lock:
                self.serial += 1
                self.sock.sendall(Message.reply(self.serial, serial, found[7]))

    def send(self, destination, path, interface, member, sig="", values=(), deadline=None):
        """False when the bus took no more within the deadline."""
        if deadline is None:
            with self.lock:
                self.serial += 1
                self.sock.sendall(Message.call(self.serial, destination, path, interface, member,
                                               sig, values))
            return True
        self.serial += 1
        data = Message.call(self.serial, destination, path, interface, member, sig, values)
        view = memoryview(data)
        while view:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.sock.settimeout(left)
            try:
                view = view[self.sock.send(view):]
            except socket.timeout:
                return False
        return True


class Desk:
    """Xvfb and openbox, a session bus with the session's limits, the fake host, the program."""

    def __init__(self, session):
        require(["Xvfb", "openbox", "dbus-daemon", "gdbus", "xdotool", "xwininfo", "xprop"])
        if subprocess.run(["/usr/bin/python3", "-c", "import dbus, gi"],
                          capture_output=True).returncode != 0:
            raise Failure("Debian's python3 lacks python3-dbus or python3-gi (build.sh installs them)")
        self.session = session
        self.ns = Namespace(session, "flood")
        self.display = Display(session, None)
        sock = os.path.join(session.tmp("bus"), "socket")
        self.address = f"unix:path={sock}"
        session.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                       f"--address={self.address}"], env=self.display.env, name="dbus-daemon")
        self.env = dict(self.display.env, DBUS_SESSION_BUS_ADDRESS=self.address)
        wait_for(lambda: os.path.exists(sock), 10, "the session bus's socket")
        session.spawn(["/usr/bin/python3", HOST], env=self.env, name="sni_host")
        wait_for(lambda: "ready" in session.output("sni_host"), 10,
                 f"the fake host ready: {session.output('sni_host')}")
        # Under AddressSanitizer freed memory waits in a quarantine of up to
        # 256 MiB, which a flood of calls fills: the bound is the program's, not
        # the quarantine's.
        asan = [o for o in os.environ.get("ASAN_OPTIONS", "").split(":") if o]
        asan += ["verify_asan_link_order=0", "quarantine_size_mb=16"]
        self.program = Program(session, self.ns, [args.program],
                               types.SimpleNamespace(env=self.env),
                               extra_env={"ASAN_OPTIONS": ":".join(asan)},
                               log_path=os.path.join(args.logs, f"e2e-dbus-flood-{args.case}.trace"))
        line = self.program.expect(
            lambda: next((l for l in self.program.trace.since(0)
                          if l.startswith("tray shown sni ")), None), 20, "the icon on the host")
        self.item = line.split()[-1]
        self.window = self.program.expect(lambda: self.display.window(WINDOW_TITLE), 20,
                                          "the window")
        wait_for(lambda: self.display.viewable(self.window["id"]), 10, "the window viewable")
        log(f"item {self.item}, program at {self.program.rss_kib()} KiB")

    def gdbus(self, *argv, timeout=10):
        return subprocess.run(["gdbus", "call", "--session", "--timeout", "5", *argv],
                              capture_output=True, text=True, env=self.env, timeout=timeout)

    def another_peer_answered(self, what):
        """A host's read of the tip, from a peer of its own, answered within 5 s."""
        r = self.gdbus("--dest", self.item, "--object-path", ITEM_PATH, "--method",
                       f"{PROPS}.Get", ITEM, "ToolTip")
        if r.returncode != 0 or "Bytes received" not in r.stdout:
            raise Failure(f"another peer got no tip {what}: {r.stderr.strip() or r.stdout.strip()}")

    def alive_and_small(self, what):
        if not self.program.running():
            raise Failure(f"the program ended with {self.program.proc.returncode} {what}\n"
                          f"{self.program.trace.tail()}")
        rss = self.program.rss_kib()
        log(f"program at {rss} KiB {what}")
        if rss > RSS_BOUND_KIB:
            raise Failure(f"the program grew to {rss} KiB {what}")

    def takes_a_click(self, what):
        mark = self.program.trace.count()
        self.display.click_twips(self.window, *HIDE_BUTTON)
        self.program.expect(lambda: self.program.trace.has(lambda l: l == "state 1", mark), 10,
                            f"&Hide taken {what}")

    def count(self, line, mark=0):
        return sum(1 for l in self.program.trace.since(mark) if l == line)


def context_menu(desk):
    """10,000 ContextMenu calls: one menu opens, none nests in it."""
    peer = RawPeer(desk.address, reads=True)
    mark = desk.program.trace.count()
    for i in range(10000):
        peer.send(desk.item, ITEM_PATH, ITEM, "ContextMenu", "ii", (10, 10))
    desk.program.expect(lambda: desk.count("popup", mark) >= 1, 10, "the menu open")
    time.sleep(3)
    desk.alive_and_small("after 10,000 ContextMenu calls")
    desk.another_peer_answered("with the menu open")
    opened = desk.count("popup", mark)
    if opened != 1:
        raise Failure(f"{opened} menus opened for one flood (one at a time)")
    menus = [w for w in desk.display.windows() if w["depth"] == 1 and '"quillmere"' in w["class"]
             and w["name"] != WINDOW_TITLE and desk.display.viewable(w["id"])]
    desk.display.screenshot(os.path.join(args.screenshots, "dbus-flood-context-menu.png"))
    if len(menus) != 1:
        raise Failure(f"{len(menus)} menu windows on the screen: {menus}")
    log(f"one menu; {desk.count('callback 517', mark)} of the 10,000 calls reached the window, "
        f"{desk.count('popup skipped', mark)} skipped")
    desk.display.key("Escape")
    time.sleep(0.5)
    desk.takes_a_click("after the menu closed")


def silent_reader(desk):
    """100,000 GetAll and Introspect calls, on the item and on its menu, from a peer
    that never reads: the answers it never takes are not kept, and everybody else
    is answered."""
    peer = RawPeer(desk.address, reads=False)
    before = desk.program.rss_kib()
    deadline = time.monotonic() + 60
    calls = [(ITEM_PATH, PROPS, "GetAll", "s", (ITEM,)),
             (ITEM_PATH, "org.freedesktop.DBus.Introspectable", "Introspect", "", ()),
             (MENU_PATH, PROPS, "GetAll", "s", (MENU,)),
             (MENU_PATH, "org.freedesktop.DBus.Introspectable", "Introspect", "", ())]
    sent = 0
    while sent < 100000 and peer.send(desk.item, *calls[sent % len(calls)], deadline=deadline):
        sent += 1
    log(f"{sent} GetAll and Introspect calls sent by the peer that does not read")
    if sent < 100000:
        raise Failure(f"the bus took only {sent} of 100,000 calls within 60 s")
    # Whatever the program still has to take from the bus, it takes now.
    time.sleep(5)
    desk.alive_and_small(f"after 100,000 unread calls (before: {before} KiB)")
    desk.another_peer_answered("while the silent peer's calls stand")
    desk.takes_a_click("after the silent peer's flood")
    desk.alive_and_small("at the end")


def activate(desk):
    """Activate at 10,000 a second for 4 s, from a peer that reads its answers: the
    window takes the user's click meanwhile, and only a human's rate of clicks counts."""
    peer = RawPeer(desk.address, reads=True)
    mark = desk.program.trace.count()
    done = threading.Event()
    errors = []

    def flood():
        try:
            start = time.monotonic()
            for i in range(40000):
                peer.send(desk.item, ITEM_PATH, ITEM, "Activate", "ii", (0, 0))
                if i % 100 == 99:  # 100 every 10 ms
                    time.sleep(max(0.0, start + (i + 1) / 10000 - time.monotonic()))
        except OSError as e:
            errors.append(str(e))
        done.set()

    started = time.monotonic()
    threading.Thread(target=flood, daemon=True).start()
    time.sleep(1.5)
    desk.takes_a_click("during the flood")
    desk.another_peer_answered("during the flood")
    if not done.wait(30):
        raise Failure("the flood of 40,000 calls did not end within 30 s")
    seconds = time.monotonic() - started
    if errors:
        raise Failure(f"the flooding peer was cut off: {errors[0]}")
    time.sleep(2)
    desk.alive_and_small(f"after 40,000 Activate calls in {seconds:.1f} s")
    clicks = desk.count("callback 514", mark)
    log(f"{clicks} of 40,000 Activate calls reached the window in {seconds + 2:.1f} s")
    # A burst and then a few a second, as a hand clicks.
    if clicks > 8 + 4 * (seconds + 2) + 4:
        raise Failure(f"{clicks} of the flood's clicks reached the window")
    if clicks < 2:
        raise Failure(f"{clicks} of the flood's clicks reached the window: a peer that reads its "
                      f"answers was taken for one that does not")
    # Another peer's click brings the window back for the user's next one.
    mark = desk.program.trace.count()
    r = desk.gdbus("--dest", desk.item, "--object-path", ITEM_PATH, "--method",
                   f"{ITEM}.Activate", "0", "0")
    if r.returncode != 0:
        raise Failure(f"another peer's Activate was refused: {r.stderr.strip()}")
    desk.program.expect(lambda: desk.program.trace.has(lambda l: l == "shown 1", mark), 10,
                        "the window back after another peer's Activate")
    time.sleep(0.5)
    desk.takes_a_click("after the flood")


def body(session):
    desk = Desk(session)
    {"context-menu": context_menu, "silent-reader": silent_reader, "activate": activate}[
        args.case](desk)
    if desk.program.errors:
        raise Failure("errors escaped a handler: " + "; ".join(desk.program.errors[:5]))


if __name__ == "__main__":
    sys.exit(main(f"dbus-flood-{args.case}", body))
