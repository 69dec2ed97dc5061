#!/usr/bin/env python3
"""quillmere.exe's list menu under Wine, with a Wine prefix booted inside a
network namespace of its own, so that Wine reads that namespace's interfaces:
the menu from the right button and the keys, the rate rows against about
1 MB/s sent through a veth pair in bytes and in bits, and the choices kept in
the registry through a restart."""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (EXIT_BUTTON, WINDOW_TITLE, Display, Failure, Namespace, Skip,  # noqa: E402
                     TracedProcess, bytes_per_second, log, main, paced_sender, require,
                     wait_for)

COMBO = (240, 360, 4695, 315)
LIST = (240, 1080, 4695, 4935)
WINE_FONTS = "/usr/share/wine/fonts"

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True, help="quillmere.exe")
parser.add_argument("--wine", default="wine")
parser.add_argument("--wineserver", default="wineserver")
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True)
parser.add_argument("--rows", type=int, required=True, help="the row table's size")
args = parser.parse_args()
# The rate rows follow the table's.
RECEIVE_RATE_ROW, SEND_RATE_ROW = args.rows + 1, args.rows + 2
SEND_RATE_ADDED = f"row {SEND_RATE_ROW} Send rate"


def tx_bytes(ns, link):
    import json
    return json.loads(ns.ip("-j", "-s", "link", "show", link).stdout)[0]["stats64"]["tx"]["bytes"]


class WineProgram(TracedProcess):
    def __init__(self, session, ns, env, log_path, argv=()):
        proc = subprocess.Popen(ns.exec_argv([args.wine, args.program, *argv]),
                                env=dict(env, QUILLMERE_TRACE="1"), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True)
        session.procs.append(proc)
        self._follow(proc, open(log_path, "w"))


class Run:
    def __init__(self, session, ns, env, display, name, argv=()):
        self.display = display
        self.program = WineProgram(session, ns, env,
                                   os.path.join(args.logs, f"e2e-wine-extras-{name}.trace"), argv)
        self.trace = self.program.trace

        def window():
            for w in display.windows():
                if w["name"] == WINDOW_TITLE and '"quillmere.exe"' in w["class"]:
                    return w
            return None
        self.window = self.program.expect(lambda: window() if self.trace.shown else None, 60,
                                          "the window\n" + self.trace.tail())
        self.program.expect(
            lambda: sum(l.startswith("caption lblRecv") for l in self.trace.since(0)) >= 3, 10,
            "three refreshes")

    def point(self, box):
        tpp = 6480 / self.window["w"]
        left, top, width, height = box
        return round((left + width / 2) / tpp), round((top + height / 2) / tpp)

    def menu_window(self):
        for w in self.display.windows():
            if (w["depth"] == 1 and '"quillmere.exe"' in w["class"] and w["name"] != WINDOW_TITLE
                    and w["w"] > 20 and w["h"] > 20 and self.display.viewable(w["id"])):
                return w
        return None

    def open_menu(self, how):
        mark = self.trace.count()
        if how == "right click":
            self.display.click_in(self.window["id"], *self.point(LIST), 3)
        else:
            self.display.key(how)
        menu = self.program.expect(self.menu_window, 10, f"the list menu after {how}")
        if not self.trace.has(lambda l: l == "list menu", mark):
            raise Failure(f"{how} opened a menu the trace did not show as list menu")
        return menu

    def choose(self, key):
        self.open_menu("right click")
        self.display.key(key)
        wait_for(lambda: self.menu_window() is None, 10, "the menu closed")

    def shoot(self, name, extra=None):
        time.sleep(0.5)
        w = self.window
        left, top, right, bottom = w["x"] - 4, w["y"] - 30, w["x"] + w["w"] + 4, w["y"] + w["h"] + 4
        if extra:
            left, top = min(left, extra["x"]), min(top, extra["y"])
            right, bottom = max(right, extra["x"] + extra["w"]), max(bottom, extra["y"] + extra["h"])
        self.display.screenshot(os.path.join(args.screenshots, name),
                                (left, top, right - left, bottom - top))

    def receive_rate(self):
        return self.trace.snapshot()[0].get(RECEIVE_RATE_ROW, "")

    def exit(self):
        self.display.click_twips(self.window, *EXIT_BUTTON)
        try:
            code = self.program.proc.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs after E&xit\n" + self.trace.tail())
        self.program.reader.join(5)
        if code != 0:
            raise Failure(f"E&xit ended the program with {code}")


def measure(run, peer, kind):
    before = tx_bytes(peer, "qx-b")
    sender = subprocess.Popen(peer.exec_argv(paced_sender("10.216.0.1", 5)),
                              stdout=subprocess.PIPE, text=True)
    start = time.monotonic()
    readings = []
    for at in (1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5):
        time.sleep(max(0.0, start + at - time.monotonic()))
        readings.append(run.receive_rate())
    run.shoot(f"wine-rates-{kind}.png")
    seconds = float(sender.communicate(timeout=20)[0])
    sent = (tx_bytes(peer, "qx-b") - before) / seconds
    log(f"sent {sent:.0f} B/s; the receive rate row read {readings}")
    for text in readings:
        value, unit = bytes_per_second(text)
        if (unit in ("B/s", "kB/s", "MB/s", "GB/s")) != (kind == "bytes"):
            raise Failure(f"{text!r} is not in {kind}")
        if abs(value - sent) > 0.10 * sent:
            raise Failure(f"the receive rate row read {text!r} while {sent:.0f} B/s were sent")
    return sent, readings


def body(session):
    require(["Xvfb", "openbox", "tint2", "xdotool", "xwininfo", "import", args.wine])
    fonts = glob.glob(os.path.join(WINE_FONTS, "*.ttf")) + glob.glob(os.path.join(WINE_FONTS, "*.fon"))
    if not fonts:
        raise Skip(f"no Wine fonts in {WINE_FONTS} (install fonts-wine)")
    ns = Namespace(session, "wx")
    peer = Namespace(session, "wxpeer")
    ns.ip("link", "add", "qx-a", "type", "veth", "peer", "name", "qx-b", "netns", peer.name)
    ns.ip("addr", "add", "10.216.0.1/24", "dev", "qx-a")
    ns.ip("link", "set", "qx-a", "up")
    peer.ip("addr", "add", "10.216.0.2/24", "dev", "qx-b")
    peer.ip("link", "set", "qx-b", "up")
    display = Display(session, "tint2")

    env = dict(display.env, WINEPREFIX=session.tmp("wineprefix"), WINEARCH="win64",
               WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    session.cleanups.append(lambda: subprocess.run(ns.exec_argv([args.wineserver, "-k"]), env=env,
                                                   capture_output=True, timeout=30))
    r = subprocess.run(ns.exec_argv([args.wine, "wineboot", "-i"]), env=env, capture_output=True,
                       text=True, timeout=180)
    if r.returncode != 0:
        raise Failure(f"wineboot failed: {r.stderr[-500:]}")
    target = os.path.join(env["WINEPREFIX"], "drive_c", "windows", "Fonts")
    os.makedirs(target, exist_ok=True)
    for f in fonts:
        shutil.copy(f, target)

    def registry():
        r = subprocess.run(ns.exec_argv([args.wine, "reg", "query", r"HKCU\Software\Quillmere"]),
                           env=env, capture_output=True, text=True, timeout=60)
        return r.stdout if r.returncode == 0 else ""

    run = Run(session, ns, env, display, "first")
    if len([l for l in run.trace.since(0) if l.startswith("row ")]) != args.rows:
        raise Failure(f"not the table's {args.rows} rows without settings")
    _, _, combo, _ = run.trace.snapshot()
    qx = [e.split(":")[0] for e in combo].index("qx-a")
    run.display.click_in(run.window["id"], *run.point(COMBO), 1)
    # The keys go to the open list only: on a busy machine it may take a while.
    run.program.expect(lambda: any('"quillmere.exe"' in w["class"] and w["name"] != WINDOW_TITLE
                                   and display.viewable(w["id"]) for w in display.windows()
                                   if w["depth"] == 1), 10, "the drop-down list open")
    time.sleep(0.3)
    display.key("Home", *(["Down"] * qx), "Return")
    run.program.expect(lambda: run.trace.has(lambda l: l == f"index {qx} chosen"), 10,
                       "qx-a chosen")

    menu = run.open_menu("right click")
    run.shoot("wine-list-menu.png", menu)
    display.key("Escape")
    wait_for(lambda: run.menu_window() is None, 10, "the menu closed by Escape")
    for keys in ("Menu", "shift+F10"):
        run.open_menu(keys)
        display.key("Escape")
        wait_for(lambda: run.menu_window() is None, 10, f"the menu from {keys} closed")

    mark = run.trace.count()
    run.choose("r")
    run.program.expect(lambda: run.trace.has(lambda l: l == SEND_RATE_ADDED, mark), 10,
                       "the rate rows")
    sent_bytes, in_bytes = measure(run, peer, "bytes")
    run.choose("b")
    run.program.expect(lambda: run.receive_rate().endswith("bit/s"), 10,
                       "the rate in bits")
    sent_bits, in_bits = measure(run, peer, "bits")
    run.choose("s")
    saved = wait_for(lambda: "StartOnInterface" in registry() and registry(), 20,
                     "the choices in the registry")
    for value in ("ShowRates", "RatesInBits", "StartOnInterface", "Interface"):
        if value not in saved:
            raise Failure(f"{value} not in the registry:\n{saved}")
    log("registry:\n" + saved)
    if run.program.errors:
        raise Failure("errors: " + "; ".join(run.program.errors))
    run.exit()

    run = Run(session, ns, env, display, "restart")
    lines = run.trace.since(0)
    if f"index {qx}" not in lines or SEND_RATE_ADDED not in lines:
        raise Failure(f"the restart is not on qx-a with the rate rows:\n{run.trace.tail(40)}")
    run.program.expect(lambda: run.receive_rate().endswith("bit/s"), 10,
                       "the rate in bits after the restart")
    menu = run.open_menu("right click")
    run.shoot("wine-rates-restart-menu.png", menu)
    display.key("Escape")
    run.exit()

    # --interface (Windows names its interfaces by device path: the
    # description is taken) and --rates, for this run only.
    subprocess.run(ns.exec_argv([args.wine, "reg", "delete", r"HKCU\Software\Quillmere", "/f"]),
                   env=env, capture_output=True, timeout=60)
    run = Run(session, ns, env, display, "options", ["--interface", "qx-a", "--rates"])
    lines = run.trace.since(0)
    if f"index {qx}" not in lines or SEND_RATE_ADDED not in lines:
        raise Failure(f"--interface qx-a --rates:\n{run.trace.tail(40)}")
    run.exit()
    if registry():
        raise Failure("--interface and --rates wrote the registry:\n" + registry())
    run = Run(session, ns, env, display, "unknown", ["--interface", "qx-none"])
    want = "quillmere: no interface named 'qx-none'; showing the first one"
    if want not in run.program.errors or "index 0" not in run.trace.since(0):
        raise Failure(f"an unknown --interface: wanted {want!r}, saw {run.program.errors}")
    run.exit()
    log(f"sent {sent_bytes:.0f} B/s, read {in_bytes}; sent {sent_bits * 8:.0f} bit/s, read {in_bits}")


sys.exit(main("wine-extras", body))
