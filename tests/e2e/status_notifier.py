#!/usr/bin/env python3
"""The tray icon on a real StatusNotifierItem host (a panel on a session bus of
the test's own), used as a user would: the tip while traffic flows, a click
that restores, the host's own menu, hosts that come late or go away."""

import argparse
import os
import sys
import threading
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program,  # noqa: E402
                     grouped_number, log, main, require, wait_for)
from desktop import (TIP, Bus, KdePanel, LxqtPanel, XfcePanel, desktop_env,  # noqa: E402
                     icon_box, read_text)

# cmdHide in the design, twips.
HIDE_BUTTON = (5160, 240, 1215, 375)
# The host must show what changed within this time (the tip, a new icon, the window back).
PROMPT_S = 3
# 10 datagrams a second on the namespace's loopback, at most this long.
TRAFFIC = """
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range({count}):
    s.sendto(b"quillmere" * 20, ("127.0.0.1", 9))
    time.sleep(0.1)
"""
PANELS = {"xfce4-panel": XfcePanel, "lxqt-panel": LxqtPanel, "plasmashell": KdePanel}

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--case", required=True, choices=["tip-restore-exit", "late-host", "host-gone"])
parser.add_argument("--panel", default="xfce4-panel", choices=sorted(PANELS))
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
args = parser.parse_args()


def shot(name):
    return os.path.join(args.screenshots, f"sni-{args.panel}-{args.case}-{name}.png")


class Totals:
    """Every (received, sent) pair the window's labels showed, with the time it showed."""

    def __init__(self, trace):
        self.lock = threading.Lock()
        self.recv = None
        self.pairs = []
        trace.listeners.append(self.feed)

    def feed(self, line, trace):
        if line.startswith("caption lblRecv "):
            self.recv = grouped_number(line[len("caption lblRecv "):])
        elif line.startswith("caption lblSent ") and self.recv is not None:
            with self.lock:
                self.pairs.append((time.monotonic(), self.recv,
                                   grouped_number(line[len("caption lblSent "):])))

    def since(self, t):
        with self.lock:
            return [(r, s) for when, r, s in self.pairs if when >= t]

    def changes_in(self, seconds):
        pairs = self.since(time.monotonic() - seconds)
        return sum(1 for a, b in zip(pairs, pairs[1:]) if a != b)


def window_lines(trace, mark):
    """What the program did since mark, less the refreshes' writes, for failure messages."""
    return [l for l in trace.since(mark)
            if not l.startswith(("cell ", "caption ", "picture ", "refresh", "tray modify", "row ",
                                 "column ", "combo ", "index "))][-12:]


class Desk:
    """Xvfb and openbox, a session bus, the panel (not yet started) and the program's namespace."""

    def __init__(self, session):
        require(["Xvfb", "openbox", args.panel, "dbus-daemon", "gdbus", "xdotool", "xwininfo",
                 "xprop", "import", "convert", "tesseract"])
        self.session = session
        self.ns = Namespace(session, "sni")
        self.display = Display(session, None)
        env = desktop_env(session, self.display.env)
        panel = PANELS[args.panel]
        self.bus = Bus(session, env, activatable=panel.services)
        self.panel = panel(session, self.display, self.bus)
        self.program = None

    def start_program(self):
        self.program = Program(self.session, self.ns, [args.program],
                               types.SimpleNamespace(env=self.bus.env),
                               log_path=os.path.join(args.logs,
                                                     f"e2e-sni-{args.panel}-{args.case}.trace"))
        self.totals = Totals(self.program.trace)
        w = self.program.expect(lambda: self.display.window(WINDOW_TITLE), 20,
                                f'a window "{WINDOW_TITLE}"\n' + self.program.trace.tail())
        wait_for(lambda: self.display.viewable(w["id"]), 10, "the window viewable")
        self.window = w
        self.wid = int(w["id"], 16)
        return w

    def item(self, timeout, what):
        pid = self.program.proc.pid
        return self.program.expect(lambda: self.bus.item_of(pid), round(max(0.2, timeout), 1),
                                   f"{what}: our item among the watcher's "
                                   f"{self.bus.items()}; the program wrote "
                                   f"{window_lines(self.program.trace, 0)}")

    def icon_area(self, timeout, name):
        """Where the panel draws our icon, once it does; the panel's screenshot is kept."""
        def drawn():
            strip = self.panel.strip()
            return icon_box(self.display, strip, shot(name)) if strip else None
        area = wait_for(drawn, round(max(0.2, timeout), 1),
                        f"our icon drawn in {args.panel} ({self.panel.strip()})", interval=0.2)
        log(f"icon drawn at {area['x']},{area['y']} {area['w']}x{area['h']}")
        return area

    def hide(self):
        self.display.click_twips(self.window, *HIDE_BUTTON)
        wait_for(lambda: not self.display.viewable(self.window["id"]), 5,
                 "the window hidden after &Hide")
        wait_for(lambda: self.wid not in self.display.client_list(), 5,
                 "the window out of _NET_CLIENT_LIST after &Hide")
        log("hidden with &Hide")

    def painted(self):
        """The window's face is on the screen (light grey), not only mapped."""
        w = self.display.window(WINDOW_TITLE)
        if not w:
            return False
        r = self.display.x("import", "-window", "root", "-crop", f"{w['w']}x{w['h']}+{w['x']}+{w['y']}",
                           "+repage", "-colorspace", "Gray", "-format", "%[fx:mean]", "info:",
                           check=False)
        try:
            return float(r.stdout.strip()) > 0.6
        except ValueError:
            return False

    def restored(self, what):
        started = time.monotonic()
        wait_for(lambda: self.display.viewable(self.window["id"])
                 and self.wid in self.display.client_list()
                 and self.display.wm_state(self.window["id"]) == "Normal", 5,
                 f"the window back, viewable and Normal, {what}; the program wrote "
                 f"{window_lines(self.program.trace, 0)}")
        mapped = time.monotonic() - started
        wait_for(self.painted, 5, f"the window painted after it came back {what}", interval=0.1)
        log(f"restored {what}: mapped after {mapped:.1f} s, painted after "
            f"{time.monotonic() - started:.1f} s")
        # The user's next click comes a moment later: one at once after a window
        # comes back from the taskbar is lost (openbox, Qt).
        time.sleep(0.5)

    def click_icon(self, area, button):
        self.display.click(area["x"] + area["w"] // 2, area["y"] + area["h"] // 2, button)

    def traffic(self, seconds):
        code = TRAFFIC.format(count=int(seconds * 10))
        self.session.spawn(self.ns.exec_argv([sys.executable, "-c", code]))
        wait_for(lambda: self.totals.changes_in(1.0) >= 3, 10,
                 "the totals changing several times a second under the traffic")
        log(f"traffic flows: {self.totals.changes_in(1.0)} changes of the totals in the last second")


def tip_shows_current_totals(desk, area):
    """Hovering the icon shows the tooltip with totals of the last moments, traffic or not."""
    d, panel = desk.display, desk.panel
    d.x("xdotool", "mousemove", "0", "400")
    time.sleep(0.5)
    changes_before = desk.totals.changes_in(2.0)
    hovered = time.monotonic()
    d.x("xdotool", "mousemove", str(area["x"] + area["w"] // 2), str(area["y"] + area["h"] // 2))
    try:
        tip = wait_for(panel.tooltip_window, PROMPT_S, "the tooltip while hovering the icon",
                       interval=0.1)
    except Failure as e:
        d.screenshot(shot("no-tip"), (0, 0, 1024, 120))
        raise Failure(f"{e} with the traffic flowing ({changes_before} changes of the totals in "
                      f"the 2 s before the hover; item ToolTip {desk.bus.tooltip(desk.item_now)})")
    shown_after = time.monotonic() - hovered
    readings = []
    for attempt in range(3):
        t = time.monotonic()
        text = read_text(d, shot("tip"), (tip["x"], tip["y"], tip["w"], tip["h"]))
        recent = desk.totals.since(t - 2.5)
        m = TIP.search(text.replace(" :", ":"))
        readings.append(text)
        if m and (int(m.group(1)), int(m.group(2))) in recent:
            break
        time.sleep(0.3)
        tip = panel.tooltip_window() or tip
    else:
        raise Failure(f"the tooltip does not read the current totals: read {readings}, the "
                      f"labels showed {desk.totals.since(time.monotonic() - 4)[-6:]}")
    panel_tip = (0, 0, 1024, tip["y"] + tip["h"] + 10)
    d.screenshot(shot("tip-panel"), panel_tip)
    log(f"tooltip {tip['w']}x{tip['h']} at {tip['x']},{tip['y']} shown {shown_after:.1f} s "
        f"after the hover, reads {text!r}")

    # The item's ToolTip over D-Bus carries the same kind of text, of the last moments.
    t = time.monotonic()
    prop = desk.bus.tooltip(desk.item_now)
    if not prop:
        raise Failure("the item has no ToolTip property")
    m = next((TIP.fullmatch(f.strip()) for f in prop if TIP.fullmatch(f.strip())), None)
    if not m:
        raise Failure(f"the item's ToolTip carries no tip text: {prop}")
    if (int(m.group(1)), int(m.group(2))) not in desk.totals.since(t - 2.5):
        raise Failure(f"the item's ToolTip {prop} is older than the labels "
                      f"{desk.totals.since(t - 4)[-6:]}")
    log(f"item ToolTip {prop}")
    if desk.totals.changes_in(3.0) < 3:
        raise Failure("the traffic stopped while the tooltip was checked; the check proved nothing")


def host_menu_exit(desk, area):
    """The host's own menu: "Restore" above "Exit"; Exit ends the program and unregisters it."""
    d = desk.display
    desk.click_icon(area, 3)
    menu = wait_for(desk.panel.menu_window, PROMPT_S, f"{args.panel}'s menu after a right click")
    # The pointer leaves the icon, so that its tooltip closes instead of covering the
    # menu, and rests beside the menu, so that no item is highlighted while it is read.
    d.x("xdotool", "mousemove", str(max(0, menu["x"] - 100)), str(menu["y"] + menu["h"] + 100))
    wait_for(lambda: desk.panel.tooltip_window() is None, PROMPT_S,
             "the tooltip closed with the pointer off the icon")
    time.sleep(0.3)
    text = read_text(d, shot("menu"), (menu["x"], menu["y"], menu["w"], menu["h"]), lines=2)
    d.screenshot(shot("menu-panel"), (0, 0, 1024, menu["y"] + menu["h"] + 10))
    log(f"menu {menu['w']}x{menu['h']} at {menu['x']},{menu['y']} reads {text!r}")
    if text.split() != ["Restore", "Exit"]:
        raise Failure(f"{args.panel}'s menu reads {text!r}, not Restore above Exit")
    # Two items, "Restore" above "Exit".
    d.click(menu["x"] + menu["w"] // 2, menu["y"] + menu["h"] * 3 // 4, 1)
    code = desk.program.wait_exit(10)
    if code != 0:
        raise Failure(f"the program ended with {code} after the host menu's Exit")
    wait_for(lambda: not desk.bus.items(), 5,
             f"no item left with the watcher after Exit: {desk.bus.items()}")
    wait_for(lambda: icon_box(d, desk.panel.strip(), shot("after-exit")) is None, 5,
             "the icon gone from the panel after Exit")
    if desk.program.errors:
        raise Failure("errors on standard error: " + "; ".join(desk.program.errors))
    log("exit code 0, item unregistered, icon gone")


def case_tip_restore_exit(desk):
    desk.panel.start()
    desk.start_program()
    desk.item_now = desk.item(10, "after start")
    log(f"item {desk.item_now} registered")
    area = desk.icon_area(5, "icon")
    desk.hide()
    desk.traffic(40)
    tip_shows_current_totals(desk, area)
    desk.click_icon(area, 1)
    desk.restored("after a left click on the icon")
    host_menu_exit(desk, area)


def case_late_host(desk):
    desk.start_program()
    started = time.monotonic()
    if desk.bus.watcher():
        raise Failure("a watcher on the bus before the panel started")
    time.sleep(max(0.0, 5 - (time.monotonic() - started)))
    if not desk.program.running():
        raise Failure("the program ended without a host")
    if not desk.display.viewable(desk.window["id"]):
        raise Failure("the window is not shown while there is no tray host")
    host_up = desk.panel.start()
    desk.item_now = desk.item(PROMPT_S - (time.monotonic() - host_up),
                              f"within {PROMPT_S} s of the late host")
    area = desk.icon_area(PROMPT_S - (time.monotonic() - host_up), "late-icon")
    log(f"icon drawn {time.monotonic() - host_up:.1f} s after the host started")
    desk.hide()
    desk.click_icon(area, 1)
    desk.restored("by the late host's icon")
    desk.program.exit_cleanly(desk.display, desk.window)


def case_host_gone(desk):
    d = desk.display
    desk.panel.start()
    desk.start_program()
    desk.item_now = desk.item(10, "after start")
    desk.icon_area(5, "icon")
    desk.hide()
    mark = desk.program.trace.count()
    desk.panel.kill()
    try:
        wait_for(lambda: desk.wid in d.client_list() and d.wm_state(desk.window["id"]) == "Iconic",
                 PROMPT_S, "the window back minimized (in _NET_CLIENT_LIST, WM_STATE Iconic) "
                 "after the host went away")
    except Failure as e:
        raise Failure(f"{e}; WM_STATE {d.wm_state(desk.window['id'])}, in client list: "
                      f"{desk.wid in d.client_list()}; the program wrote "
                      f"{window_lines(desk.program.trace, mark)}")
    d.screenshot(shot("host-gone"))
    log("the window is minimized with its taskbar entry")

    # The host comes back: the icon returns, the window stays where the user can reach it.
    host_up = desk.panel.start()
    desk.item_now = desk.item(PROMPT_S - (time.monotonic() - host_up),
                              f"within {PROMPT_S} s of the host's return")
    area = desk.icon_area(PROMPT_S - (time.monotonic() - host_up), "icon-again")
    time.sleep(1.0)
    if desk.wid not in d.client_list():
        raise Failure("the window hid into the new tray without the user asking")
    # A taskbar click brings it up; &Hide puts it into the new tray; the icon restores it.
    d.x("xdotool", "windowactivate", "--sync", desk.window["id"], check=False)
    desk.restored("from its taskbar entry")
    d.screenshot(shot("window-back"))
    desk.hide()
    desk.click_icon(area, 1)
    desk.restored("by the returned host's icon")
    desk.program.exit_cleanly(d, desk.window)


CASES = {"tip-restore-exit": case_tip_restore_exit, "late-host": case_late_host,
         "host-gone": case_host_gone}


def body(session):
    CASES[args.case](Desk(session))


sys.exit(main(f"sni-{args.case}", body))
