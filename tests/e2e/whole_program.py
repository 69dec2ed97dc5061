#!/usr/bin/env python3
"""The installed program for real: window, totals, hide and restore, the list
following the kernel, the tray menu's "&Exit"."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program, entry_name,  # noqa: E402
                     grouped_number, log, main, require, wait_for)

DATAGRAMS = """
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(20):
    s.sendto(b"quillmere" * 100, ("10.213.0.1", 9))
    time.sleep(0.01)
"""

# cmdHide in the design, twips.
HIDE_BUTTON = (5160, 240, 1215, 375)

parser = argparse.ArgumentParser()
parser.add_argument("--build", required=True, help="the build folder to install from")
parser.add_argument("--cmake", default="cmake")
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
parser.add_argument("--host", default=os.environ.get("QM_TRAY_HOST", "tint2"))
parser.add_argument("--rows", type=int, required=True, help="the row table's size")
args = parser.parse_args()


def install(session):
    prefix = session.tmp("prefix")
    r = subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix],
                       capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise Failure(f"cmake --install failed: {r.stdout}{r.stderr}")
    wanted = ["bin/quillmere", "share/applications/quillmere.desktop"]
    missing = [p for p in wanted if not os.path.exists(os.path.join(prefix, p))]
    icons = os.path.join(prefix, "share/icons/hicolor")
    found = [os.path.join(d, f) for d, _, fs in os.walk(icons) for f in fs if f.startswith("quillmere.")]
    if not found:
        missing.append("share/icons/hicolor/*/apps/quillmere.*")
    if missing:
        raise Failure("not installed: " + ", ".join(missing))
    if not os.access(os.path.join(prefix, "bin/quillmere"), os.X_OK):
        raise Failure("bin/quillmere is not executable")
    log(f"installed into {prefix}: {', '.join(wanted)}, {len(found)} hicolor icons")
    return os.path.join(prefix, "bin/quillmere")


def window_lines(trace, mark):
    """The tray callbacks and window states since mark, for failure messages."""
    return ", ".join(l for l in trace.since(mark) if l.startswith(("callback", "state", "shown")))


def combo_follows(program, ns, what):
    def same():
        _, _, combo, _ = program.trace.snapshot()
        return [entry_name(e) for e in combo] == [n for _, n in ns.links()]
    wait_for(same, 10, f"the drop-down list {what}: kernel has {[n for _, n in ns.links()]}, "
             f"list shows {program.trace.snapshot()[2]}")


def body(session):
    require(["Xvfb", "openbox", args.host, "xdotool", "xwininfo", "xprop", "import"])
    binary = install(session)

    ns = Namespace(session, "prog")
    peer = Namespace(session, "peer")
    ns.ip("link", "add", "qe-a", "type", "veth", "peer", "name", "qe-b", "netns", peer.name)
    ns.ip("addr", "add", "10.213.0.1/24", "dev", "qe-a")
    ns.ip("link", "set", "qe-a", "up")
    peer.ip("addr", "add", "10.213.0.2/24", "dev", "qe-b")
    peer.ip("link", "set", "qe-b", "up")

    display = Display(session, args.host)
    program = Program(session, ns, [binary], display,
                      log_path=os.path.join(args.logs, "e2e-whole-program.trace"))
    trace = program.trace

    # The window with its rows, filled by the first refresh before it shows.
    window = program.expect(lambda: display.window(WINDOW_TITLE), 20,
                      f'a window "{WINDOW_TITLE}"\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 10, "the window viewable")
    lines = trace.since(0)
    rows = [l for l in lines if l.startswith("row ")]
    if len(rows) != args.rows:
        raise Failure(f"{args.rows} rows added, saw {len(rows)}")
    shown_at = lines.index("shown 1") if "shown 1" in lines else len(lines)
    first = {int(l.split()[1]) for l in lines[:shown_at] if l.startswith("cell ")}
    if first != set(range(1, args.rows + 1)):
        raise Failure(f"cells written before the window showed: {sorted(first)}, "
                      f"wanted 1..{args.rows}")
    combo_follows(program, ns, "at start")
    log(f"window {window['id']} {window['w']}x{window['h']}, {len(rows)} rows, "
        f"list {trace.snapshot()[2]}")

    # Traffic across the pair moves the totals.
    mark = trace.count()
    program.refreshes_after(mark, 2, 10)
    _, captions, _, _ = trace.snapshot()
    before = (grouped_number(captions["lblRecv"]), grouped_number(captions["lblSent"]))
    # 20 datagrams to a closed port: the far end answers each with port unreachable.
    send = subprocess.run(peer.exec_argv([sys.executable, "-c", DATAGRAMS]), capture_output=True,
                          text=True, timeout=30)
    if send.returncode != 0:
        raise Failure(f"datagrams across the veth pair failed: {send.stderr}")

    def grown():
        _, c, _, _ = trace.snapshot()
        now = (grouped_number(c["lblRecv"]), grouped_number(c["lblSent"]))
        return now if now[0] > before[0] and now[1] > before[1] else None
    after = wait_for(grown, 10, f"the totals grow after 20 datagrams (were {before}, "
                     f"now {trace.snapshot()[1]})")
    log(f"totals received/sent {before} -> {after}")
    time.sleep(0.3)
    frame = display.window(WINDOW_TITLE)["top"]  # framed by now
    display.screenshot(os.path.join(args.screenshots, "e2e-window.png"),
                       (frame["x"], frame["y"], frame["w"], frame["h"]))

    icon = wait_for(display.tray_icon, 10, "our icon in the notification area")
    log(f"tray icon {icon['id']} {icon['w']}x{icon['h']} at {icon['x']},{icon['y']}")

    # "&Hide": the window and its taskbar entry go, the icon stays.
    display.click_twips(window, *HIDE_BUTTON)
    wid = int(window["id"], 16)
    wait_for(lambda: not display.viewable(window["id"]), 5, "the window hidden after &Hide")
    wait_for(lambda: wid not in display.client_list(), 5,
             "the window out of _NET_CLIENT_LIST after &Hide")
    time.sleep(0.5)
    if not display.tray_icon():
        raise Failure("the tray icon went with the window")
    log("hidden; icon stays")

    # A left click on the icon brings it back.
    icon = display.tray_icon()
    mark_restore = trace.count()
    display.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2, 1)
    try:
        wait_for(lambda: display.viewable(window["id"]), 5,
                 "the window back after a left click on the tray icon")
    except Failure as e:
        raise Failure(f"{e}; the toolkit wrote: {window_lines(trace, mark_restore)}")
    wait_for(lambda: wid in display.client_list(), 5, "the window back in _NET_CLIENT_LIST")
    time.sleep(1.0)  # past the double-click time, and long enough to go again if it would
    if not display.viewable(window["id"]):
        raise Failure("the window went again after the tray brought it back; the toolkit "
                      f"wrote: {window_lines(trace, mark_restore)}")
    log("restored from the tray")

    # A veth pair comes and goes; the list follows.
    ns.ip("link", "add", "qe-new", "type", "veth", "peer", "name", "qe-new-p")
    combo_follows(program, ns, "after a veth pair was added")
    log(f"list after add: {trace.snapshot()[2]}")
    ns.ip("link", "del", "qe-new")
    combo_follows(program, ns, "after the veth pair was deleted")
    log(f"list after delete: {trace.snapshot()[2]}")

    # The tray menu's "&Exit" ends the program and takes the icon away.
    icon = display.tray_icon()
    mark = trace.count()
    display.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2, 3)
    menu = wait_for(display.popup_menu, 5, "the tray menu after a right click\n" + trace.tail())
    if not trace.has(lambda l: l == "popup", mark):
        raise Failure("the right click opened a menu the trace did not show as popup")
    time.sleep(0.3)
    left, top = min(menu["x"], icon["x"]) - 20, min(menu["y"], icon["y"]) - 20
    right = max(menu["x"] + menu["w"], icon["x"] + icon["w"]) + 20
    bottom = max(menu["y"] + menu["h"], icon["y"] + icon["h"]) + 20
    display.screenshot(os.path.join(args.screenshots, "e2e-tray-menu.png"),
                       (left, top, right - left, bottom - top))
    # Two items, "&Restore" above "&Exit".
    display.click(menu["x"] + menu["w"] // 2, menu["y"] + menu["h"] * 3 // 4, 1)
    code = program.wait_exit(10)
    if code != 0:
        raise Failure(f"the program ended with {code} after the tray menu's &Exit")
    if not trace.has(lambda l: l == "tray delete", mark):
        raise Failure("no tray delete before the end\n" + trace.tail())
    wait_for(lambda: display.tray_icon() is None, 5, "the tray icon gone after &Exit")
    if program.errors:
        raise Failure("errors on standard error: " + "; ".join(program.errors))
    log("exit code 0, icon gone")


sys.exit(main("whole-program", body))
