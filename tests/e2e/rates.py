#!/usr/bin/env python3
"""The list menu for real, on X11: the rate rows against known traffic through a
veth pair, in bytes and in bits; the choices kept in the settings file through
a restart; a settings file that cannot be used, a remembered interface that
is gone; --interface and --rates for one run."""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (EXIT_BUTTON, WINDOW_TITLE, Display, Failure, Namespace, Program,  # noqa: E402
                     bytes_per_second, entry_name, log, main, paced_sender, require, wait_for)

# Combo1 and lvInterfaceInfo in the window's client area, twips (frame + control).
COMBO = (240, 360, 4695, 315)
LIST = (240, 1080, 4695, 4935)
LBL_RECV = (3120, 6480, 975, 255)

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True)
parser.add_argument("--rows", type=int, required=True, help="the row table's size")
args = parser.parse_args()
# The rate rows follow the table's.
RECEIVE_RATE_ROW, SEND_RATE_ROW = args.rows + 1, args.rows + 2
SEND_RATE_ADDED = f"row {SEND_RATE_ROW} Send rate"


def tx_bytes(ns, link):
    out = ns.ip("-j", "-s", "link", "show", link).stdout
    return json.loads(out)[0]["stats64"]["tx"]["bytes"]


def shoot(display, name, extra=None):
    time.sleep(0.4)
    frame = display.window(WINDOW_TITLE)["top"]
    left, top = frame["x"], frame["y"]
    right, bottom = left + frame["w"], top + frame["h"]
    if extra:
        left, top = min(left, extra["x"]), min(top, extra["y"])
        right = max(right, extra["x"] + extra["w"])
        bottom = max(bottom, extra["y"] + extra["h"])
    display.screenshot(os.path.join(args.screenshots, name), (left, top, right - left, bottom - top))


def twips_point(window, box):
    tpp = 6480 / window["w"]
    left, top, width, height = box
    return round((left + width / 2) / tpp), round((top + height / 2) / tpp)


class Run:
    """One start of the program with the test's settings folder."""

    def __init__(self, session, ns, display, config, name, argv=()):
        self.display = display
        self.program = Program(session, ns, [args.program, *argv], display, config=config,
                               log_path=os.path.join(args.logs, f"e2e-rates-{name}.trace"))
        self.trace = self.program.trace
        self.window = self.program.expect(lambda: display.window(WINDOW_TITLE), 20,
                                          "the window\n" + self.trace.tail())
        wait_for(lambda: display.viewable(self.window["id"]), 10, "the window viewable")
        self.program.refreshes_after(0, 2, 10)

    def rows(self):
        return [l for l in self.trace.since(0) if l.startswith("row ")]

    def open_menu(self, how):
        mark = self.trace.count()
        if how == "right click":
            x, y = twips_point(self.window, LIST)
            self.display.click_in(self.window["id"], x, y, 3)
        else:
            self.display.key(how)
        menu = self.program.expect(self.display.popup_menu, 10,
                                   f"the list menu after {how}\n" + self.trace.tail())
        if not self.trace.has(lambda l: l == "list menu", mark):
            raise Failure(f"{how} opened a menu the trace did not show as list menu")
        return menu

    def choose(self, key, how="right click"):
        self.open_menu(how)
        mark = self.trace.count()
        self.display.key(key)
        wait_for(lambda: self.display.popup_menu() is None, 10, "the menu closed")
        return mark

    def pick(self, name):
        """Chooses the interface from the drop-down list, by the keyboard in its open list."""
        _, _, combo, _ = self.trace.snapshot()
        names = [entry_name(e) for e in combo]
        i = names.index(name)
        x, y = twips_point(self.window, COMBO)
        self.display.click_in(self.window["id"], x, y, 1)
        # The keys go to the open list only: on a busy machine it may take a while.
        self.program.expect(self.display.popup_menu, 10, "the drop-down list open")
        time.sleep(0.3)
        self.display.key("Home", *(["Down"] * i), "Return")
        self.program.expect(lambda: self.trace.has(lambda l: l == f"index {i} chosen"), 10,
                            f"entry {i} ({name}) chosen\n" + self.trace.tail())
        wait_for(lambda: self.display.popup_menu() is None, 10, "the drop-down list closed")
        return i

    def receive_rate(self):
        return self.trace.snapshot()[0].get(RECEIVE_RATE_ROW, "")

    def exit(self):
        self.display.click_twips(self.window, *EXIT_BUTTON)
        code = self.program.wait_exit(10)
        if code != 0:
            raise Failure(f"the program ended with {code} after E&xit")


def measure(run, peer, unit_kind):
    """Sends for 5 s; the receive rate row, read every half second in the steady
    part, against what the kernel counted going out of the far end."""
    before = tx_bytes(peer, "qr-b")
    sender = subprocess.Popen(peer.exec_argv(paced_sender("10.214.0.1", 5)),
                              stdout=subprocess.PIPE, text=True)
    start = time.monotonic()
    readings = []
    for at in (1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5):
        time.sleep(max(0.0, start + at - time.monotonic()))
        cells, _, _, _ = run.trace.snapshot()
        readings.append(cells.get(RECEIVE_RATE_ROW, ""))
    if at == 4.5:
        shoot(run.display, f"e2e-rates-{unit_kind}.png")
    out, _ = sender.communicate(timeout=20)
    if sender.returncode != 0:
        raise Failure(f"the sender failed ({sender.returncode})")
    seconds = float(out.strip())
    sent = (tx_bytes(peer, "qr-b") - before) / seconds
    log(f"sent {sent:.0f} B/s for {seconds:.2f} s; receive rate row read {readings}")
    for text in readings:
        value, unit = bytes_per_second(text)
        if (unit in ("B/s", "kB/s", "MB/s", "GB/s")) != (unit_kind == "bytes"):
            raise Failure(f"the rate {text!r} is not in {unit_kind}")
        if abs(value - sent) > 0.10 * sent:
            raise Failure(f"the receive rate row read {text!r} while {sent:.0f} B/s were sent")
    # Stopped: a second later the row reads nothing coming in.
    run.program.expect(lambda: bytes_per_second(run.receive_rate())[0] == 0, 5,
                       "the receive rate back at 0 after the traffic stopped")
    return sent, readings


def body(session):
    require(["Xvfb", "openbox", "tint2", "xdotool", "xwininfo", "xprop", "import"])
    ns = Namespace(session, "rates")
    peer = Namespace(session, "ratespeer")
    ns.ip("link", "add", "qr-a", "type", "veth", "peer", "name", "qr-b", "netns", peer.name)
    ns.ip("addr", "add", "10.214.0.1/24", "dev", "qr-a")
    ns.ip("link", "set", "qr-a", "up")
    peer.ip("addr", "add", "10.214.0.2/24", "dev", "qr-b")
    peer.ip("link", "set", "qr-b", "up")
    display = Display(session, "tint2")
    config = session.tmp("config-kept")
    conf = os.path.join(config, "quillmere", "quillmere.conf")

    # Nothing asked for: the table's rows, entry 0, no tips, nothing written.
    run = Run(session, ns, display, config, "first")
    if len(run.rows()) != args.rows:
        raise Failure(f"{args.rows} rows at start without settings, saw {len(run.rows())}")
    if run.trace.has(lambda l: l.startswith(("tip ", "row remove", "list menu"))):
        raise Failure("the default start wrote what only the extras write")
    if os.path.exists(conf):
        raise Failure("a settings file was written though nothing was chosen")

    qr = run.pick("qr-a")

    # The menu from the right button, the menu key and Shift+F10.
    menu = run.open_menu("right click")
    shoot(display, "e2e-list-menu.png", menu)
    display.key("Escape")
    wait_for(lambda: display.popup_menu() is None, 5, "the menu closed by Escape")
    for keys in ("Menu", "shift+F10"):
        run.open_menu(keys)
        display.key("Escape")
        wait_for(lambda: display.popup_menu() is None, 5, f"the menu from {keys} closed")

    mark = run.choose("r")
    run.program.expect(lambda: run.trace.has(lambda l: l == SEND_RATE_ADDED, mark), 5,
                       "the rate rows after Show rates\n" + run.trace.tail())
    if not run.trace.has(lambda l: l == f"row {RECEIVE_RATE_ROW} Receive rate", mark):
        raise Failure("no Receive rate row")
    if "ShowRates=true" not in open(conf).read():
        raise Failure("Show rates was not written at once: " + open(conf).read())

    sent_bytes, in_bytes = measure(run, peer, "bytes")
    run.choose("b")
    run.program.expect(lambda: run.receive_rate().endswith("bit/s"), 5,
                       "the rate in bits")
    sent_bits, in_bits = measure(run, peer, "bits")
    tips = [l for l in run.trace.since(0) if l.startswith("tip lblRecv")]
    if not tips or "qr-a" not in tips[-1] or "lo" not in tips[-1]:
        raise Failure(f"the received total's tip does not give every interface: {tips[-1:]}")

    # The tip of the received total, shown where the pointer rests.
    x, y = twips_point(run.window, LBL_RECV)
    display.x("xdotool", "mousemove", "--window", run.window["id"], str(x), str(y))
    tip = wait_for(lambda: [w for w in display.windows() if w["depth"] == 1 and
                            '"quillmere"' in w["class"] and w["name"] != WINDOW_TITLE and
                            display.viewable(w["id"])], 5, "the total's tip shown")[0]
    shoot(display, "e2e-rates-tip.png", tip)

    run.choose("s")
    wait_for(lambda: "StartOnInterface=true" in open(conf).read(), 5, "Start on this interface kept")
    saved = open(conf).read()
    for want in ("Interface=qr-a", "RatesInBits=true", "ShowRates=true"):
        if want not in saved:
            raise Failure(f"{want} not in the settings file: {saved}")
    run.exit()

    # The restart starts on qr-a with the rate rows in bits.
    run = Run(session, ns, display, config, "restart")
    lines = run.trace.since(0)
    if f"index {qr}" not in lines:
        raise Failure(f"the restart did not select entry {qr} (qr-a):\n{run.trace.tail(40)}")
    if SEND_RATE_ADDED not in lines:
        raise Failure("the restart has no rate rows")
    run.program.expect(lambda: run.receive_rate().endswith("bit/s"), 5,
                       "the rate in bits after the restart")
    menu = run.open_menu("right click")
    shoot(display, "e2e-rates-restart-menu.png", menu)
    display.key("Escape")
    shoot(display, "e2e-rates-restart.png")
    if run.program.errors:
        raise Failure("errors: " + "; ".join(run.program.errors))
    run.exit()

    # A file that is no settings file: one line, the design's start, the file kept.
    broken = "[General\nShowRates=true\n"
    with open(conf, "w") as f:
        f.write(broken)
    run = Run(session, ns, display, config, "broken")
    want = f"quillmere: ignoring settings file {conf}: it is not a settings file"
    if run.program.errors != [want]:
        raise Failure(f"wanted the one line {want!r}, saw {run.program.errors}")
    if len(run.rows()) != args.rows or "index 0" not in run.trace.since(0):
        raise Failure("a broken settings file did not give the design's start")
    run.choose("r")
    run.exit()
    if open(conf).read() != broken:
        raise Failure("the broken settings file was written over")

    # A remembered interface that is gone: entry 0, not a word.
    with open(conf, "w") as f:
        f.write("[General]\nInterface=qr-gone\nStartOnInterface=true\n")
    run = Run(session, ns, display, config, "gone")
    if "index 0" not in run.trace.since(0) or run.program.errors:
        raise Failure(f"a gone interface: {run.program.errors}\n{run.trace.tail()}")
    run.exit()

    # --interface and --rates: for this run only, and nothing is written.
    os.remove(conf)
    run = Run(session, ns, display, config, "options", ["--interface", "qr-a", "--rates"])
    lines = run.trace.since(0)
    if f"index {qr}" not in lines or SEND_RATE_ADDED not in lines or run.program.errors:
        raise Failure(f"--interface qr-a --rates: {run.program.errors}\n{run.trace.tail(40)}")
    shoot(display, "e2e-rates-options.png")
    run.exit()
    if os.path.exists(conf):
        raise Failure("--interface and --rates wrote the settings file: " + open(conf).read())
    run = Run(session, ns, display, config, "unknown", ["--interface", "qr-none"])
    want = "quillmere: no interface named 'qr-none'; showing the first one"
    if run.program.errors != [want] or "index 0" not in run.trace.since(0):
        raise Failure(f"an unknown --interface: wanted {want!r}, saw {run.program.errors}")
    run.exit()
    log(f"sent {sent_bytes:.0f} B/s, read {in_bytes}; sent {sent_bits * 8:.0f} bit/s, read {in_bits}")


sys.exit(main("rates", body))
