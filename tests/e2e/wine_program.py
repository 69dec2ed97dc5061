#!/usr/bin/env python3
"""quillmere.exe under Wine on a desktop of its own: Xvfb, openbox and tint2.

The window shows its rows, its tray icon docks in tint2 (Wine's XEmbed
tray), "&Hide" unmaps the window, a left click on the icon brings it back,
and the icon's menu item "&Exit" ends the program with code 0 and takes the
icon away; so do "E&xit" by its key and the close box in two more runs. A scratch Wine prefix and its own wineserver, both gone at the end.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Skip, TracedProcess, log,  # noqa: E402
                     main, wait_for)

# The design, twips: cmdHide; Combo1 inside Frame1.
HIDE_BUTTON = (5160, 240, 1215, 375)
COMBO = (120 + 120, 120 + 240, 4695, 315)
# An empty part of Frame3, right of the totals, where a click does nothing.
SUMMARY_SPACE = (120 + 4200, 6240 + 300, 600, 300)
WINE_FONTS = "/usr/share/wine/fonts"

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True, help="quillmere.exe")
parser.add_argument("--wine", default="wine")
parser.add_argument("--wineserver", default="wineserver")
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
parser.add_argument("--rows", type=int, required=True, help="the row table's size")
args = parser.parse_args()


class Wine:
    """A prefix of its own with the fonts the design names, and its server;
    every Wine process runs under wrap (a network namespace), if given."""

    def __init__(self, session, display, wrap=()):
        self.wrap = list(wrap)
        # No menu entries of what runs in the prefix written to the home folder.
        self.env = dict(display.env, WINEPREFIX=session.tmp("wineprefix"), WINEARCH="win64",
                        WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        session.cleanups.append(self.stop)
        started = time.monotonic()
        r = subprocess.run(self.wrap + [args.wine, "wineboot", "-i"], env=self.env,
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise Failure(f"wineboot failed ({r.returncode}): {r.stderr[-800:]}")
        fonts = glob.glob(os.path.join(WINE_FONTS, "*.ttf")) + glob.glob(os.path.join(WINE_FONTS, "*.fon"))
        if not fonts:
            raise Skip(f"no Wine fonts in {WINE_FONTS} (install fonts-wine)")
        target = os.path.join(self.env["WINEPREFIX"], "drive_c", "windows", "Fonts")
        os.makedirs(target, exist_ok=True)
        for f in fonts:
            shutil.copy(f, target)
        log(f"wine prefix {self.env['WINEPREFIX']} in {time.monotonic() - started:.1f} s")

    def stop(self):
        subprocess.run(self.wrap + [args.wineserver, "-k"], env=self.env, capture_output=True,
                       timeout=30)


class WineProgram(TracedProcess):
    def __init__(self, session, wine, log_path):
        env = dict(wine.env, QUILLMERE_TRACE="1")
        self.times = {}
        os.makedirs(os.path.dirname(log_path), exist_ok=True)
        self.started = time.monotonic()
        proc = subprocess.Popen(wine.wrap + [args.wine, args.program], env=env,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True)
        session.procs.append(proc)
        self._follow(proc, open(log_path, "w"))

    def _seen(self, line):
        # When each line first came: the start-up figures.
        self.times.setdefault(line, time.monotonic() - self.started)


def find_window(display):
    for w in display.windows():
        if w["name"] == WINDOW_TITLE and '"quillmere.exe"' in w["class"]:
            return w
    return None


def tray_icon(display):
    """Wine's icon window, embedded in tint2's panel."""
    windows = display.windows()
    panels = [w for w in windows if w["name"] == "tint2"]
    for w in windows:
        if ('"explorer.exe"' in w["class"] and 8 <= w["w"] <= 64 and 8 <= w["h"] <= 64
                and any(p["depth"] < w["depth"] and p["x"] <= w["x"] < p["x"] + p["w"]
                        and p["y"] <= w["y"] < p["y"] + p["h"] for p in panels)
                and display.viewable(w["id"])):
            return w
    return None


def popup_menu(display):
    for w in display.windows():
        if (w["depth"] == 1 and '"quillmere.exe"' in w["class"] and w["name"] != WINDOW_TITLE
                and w["w"] > 20 and w["h"] > 20 and display.viewable(w["id"])):
            return w
    return None


def middle(w):
    return w["x"] + w["w"] // 2, w["y"] + w["h"] // 2


def second_interface(session):
    """Wine's table is the network namespace's, and the test picks its second
    entry: where there is one interface only, Wine runs in a namespace of the
    test's own with a veth pair beside lo. Returns the command prefix."""
    r = subprocess.run(["ip", "-o", "link", "show"], capture_output=True, text=True, timeout=30)
    count = len(r.stdout.splitlines()) if r.returncode == 0 else 0
    if count >= 2:
        return []
    if os.geteuid() != 0:
        raise Skip(f"the test picks the second interface and this network namespace has "
                   f"{count}; as root it makes a namespace with three")
    ns = Namespace(session, "wine")
    ns.ip("link", "add", "qe-wa", "type", "veth", "peer", "name", "qe-wb")
    log(f"{count} interface here: Wine runs in {ns.name} with lo, qe-wa and qe-wb")
    return ns.exec_argv([])


def body(session):
    for tool in ("Xvfb", "openbox", "tint2", "xdotool", "xwininfo", "xprop", "import", args.wine):
        if shutil.which(tool) is None:
            raise Skip(f"not installed: {tool}")
    display = Display(session, "tint2")
    wine = Wine(session, display, second_interface(session))
    program = WineProgram(session, wine, os.path.join(args.logs, "e2e-wine-program.trace"))
    trace = program.trace

    window = program.expect(lambda: find_window(display) if trace.shown else None, 60,
                            f'a window "{WINDOW_TITLE}"')
    lines = trace.since(0)
    rows = [l for l in lines if l.startswith("row ")]
    if len(rows) != args.rows:
        raise Failure(f"{len(rows)} rows, not {args.rows}: {rows}")
    # The last change in the system's own text of the user's locale: a
    # four-digit year, where the locale-free text has two.
    last_change = [l for l in lines if l.startswith("cell 9 ")]
    if not last_change or not re.search(r"\b\d{4}\b", last_change[0]):
        raise Failure(f"the last change is not in the locale's own text: {last_change[:1]}")
    shown_at = lines.index("shown 1")
    first = {int(l.split()[1]) for l in lines[:shown_at] if l.startswith("cell ")}
    if first != set(range(1, args.rows + 1)):
        raise Failure(f"cells written before the window showed: {sorted(first)}")
    tpp = 6480 / window["w"]
    log(f"window {window['w']}x{window['h']} ({tpp:g} twips per pixel), shown "
        f"{program.times['shown 1']:.2f} s after the start, list {trace.snapshot()[2]}")
    program.expect(lambda: sum(l.startswith("caption lblRecv") for l in trace.since(shown_at)) >= 3,
                   10, "three refreshes after the window showed")
    time.sleep(0.5)
    display.screenshot(os.path.join(args.screenshots, "wine-window.png"),
                       (window["x"] - 4, window["y"] - 30, window["w"] + 8, window["h"] + 34))

    # The user picks the second interface from the open list.
    mark = trace.count()
    left, top, width, height = COMBO
    display.click_in(window["id"], round((left + width / 2) / tpp), round((top + height / 2) / tpp))
    time.sleep(0.5)
    display.key("Down")
    display.key("Return")
    program.expect(lambda: trace.has(lambda l: l == "index 1 chosen", mark), 10,
                   "the second entry chosen from the open list")
    second = trace.snapshot()[2][1]
    program.expect(lambda: trace.has(lambda l: l.startswith("cell 2 "), mark), 5,
                   f"the rows following the choice of {second}")
    if trace.has(lambda l: l.startswith("index 0 chosen") or l.startswith("index 2 chosen"), mark):
        raise Failure("moving through the open list chose other entries\n" + trace.tail())

    icon = program.expect(lambda: tray_icon(display), 20, "the tray icon docked in tint2")
    if not trace.has(lambda l: l.startswith("tray add icon 4 tip Bytes received: ")):
        raise Failure("no tray add with icon 4 and the totals' tip\n" + trace.tail())
    log(f"tray icon {icon['id']} {icon['w']}x{icon['h']} at {icon['x']},{icon['y']}")
    display.screenshot(os.path.join(args.screenshots, "wine-tray.png"), (0, 768 - 40, 1024, 40))

    # "&Hide": minimized and unmapped, the icon stays.
    mark = trace.count()
    left, top, width, height = HIDE_BUTTON
    display.click_in(window["id"], round((left + width / 2) / tpp), round((top + height / 2) / tpp))
    program.expect(lambda: trace.has(lambda l: l == "shown 0", mark) and not display.viewable(window["id"]),
                   10, "the window unmapped after Hide")
    if not trace.has(lambda l: l == "state 1", mark):
        raise Failure("Hide did not minimize first\n" + trace.tail())
    if not tray_icon(display):
        raise Failure("the tray icon went with the window")

    # A left click on the icon brings the window back.
    mark = trace.count()
    display.click(*middle(tray_icon(display)))
    program.expect(lambda: display.viewable(window["id"]), 10, "the window back after a left click")
    program.expect(lambda: trace.has(lambda l: l == "callback 514", mark), 5, "callback 514")
    if not trace.has(lambda l: l == "state 0", mark):
        raise Failure("the window came back without its normal state\n" + trace.tail())
    time.sleep(0.5)
    display.screenshot(os.path.join(args.screenshots, "wine-restored.png"),
                       (window["x"] - 4, window["y"] - 30, window["w"] + 8, window["h"] + 34))

    # The right-click menu; its "&Exit" by its key ends the program.
    mark = trace.count()
    display.click(*middle(tray_icon(display)), button=3)
    menu = program.expect(lambda: popup_menu(display), 10, "the tray menu after a right click")
    if not trace.has(lambda l: l == "popup", mark):
        raise Failure("the menu opened without a popup in the trace")
    time.sleep(0.3)
    display.screenshot(os.path.join(args.screenshots, "wine-menu.png"),
                       (menu["x"] - 40, menu["y"] - 40, menu["w"] + 80, menu["h"] + 80))
    if program.errors:
        raise Failure("errors escaped a handler: " + "; ".join(program.errors[:5]))
    display.key("e")
    try:
        code = program.proc.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs 15 s after the menu's Exit\n" + trace.tail())
    program.reader.join(5)
    if code != 0:
        raise Failure(f"the program ended with {code} after the menu's Exit")
    if not trace.has(lambda l: l == "tray delete", mark):
        raise Failure("no tray delete before the end\n" + trace.tail())
    wait_for(lambda: tray_icon(display) is None, 10, "the tray icon gone from tint2")
    log("exit code 0, tray icon gone")

    # Again, ended by the window's own keys: "E&xit" by Alt+X, then the close box.
    for name, keys in (("exit-key", "alt+x"), ("close-box", "alt+F4")):
        program = WineProgram(session, wine, os.path.join(args.logs, f"e2e-wine-{name}.trace"))
        window = program.expect(lambda: find_window(display) if program.trace.shown else None, 60,
                                f'the window again, to end it by {keys}')
        program.expect(lambda: tray_icon(display), 20, "the tray icon docked again")
        code = None
        for attempt in range(3):
            # A click first: Wine takes the focus from it at once, where after
            # an activation alone a busy machine may lose the next key.
            display.x("xdotool", "windowactivate", "--sync", window["id"])
            display.click_twips(window, *SUMMARY_SPACE)
            display.key(keys)
            try:
                code = program.proc.wait(5 if attempt < 2 else 15)
                break
            except subprocess.TimeoutExpired:
                log(f"{keys}: the program still runs after try {attempt + 1}")
        if code is None:
            raise Failure(f"the program still runs after {keys}, three times\n" + program.trace.tail())
        program.reader.join(5)
        if code != 0 or not program.trace.has(lambda l: l == "tray delete"):
            raise Failure(f"{keys} ended the program with {code}\n" + program.trace.tail())
        wait_for(lambda: tray_icon(display) is None, 10, f"the tray icon gone after {keys}")
        log(f"{keys}: exit code 0 after {program.times['shown 1']:.2f} s to the window, tray icon gone")


if __name__ == "__main__":
    sys.exit(main("wine-program", body))
