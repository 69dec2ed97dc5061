#!/usr/bin/env python3
"""Which tray the icon goes to when the session bus cannot help: a StatusNotifierItem
host or watcher that is stopped (SIGSTOP) beside a working XEmbed tray, and no session
bus at all. Either way the icon docks in tint2 within seconds (the XEmbed icon asks
nothing of the bus), the window goes on refreshing, a click on the icon brings the
window back, and without a bus no bus of the program's own is left behind."""

import argparse
import os
import signal
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program, log,  # noqa: E402
                     main, require, run, wait_for)
from desktop import Bus, KdePanel, LxqtPanel, children, desktop_env, icon_box  # noqa: E402

# cmdHide in the design, twips.
HIDE_BUTTON = (5160, 240, 1215, 375)
# From the program's start to the icon in tint2: the hosts' first look passes a silent
# host or watcher over after a second; a D-Bus call left to libdbus would wait 25 s.
DOCK_S = 8
# How long the test waits for the icon at all, so that a late icon is measured, not missed.
WAIT_S = 45
FAKE_HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_host.py")

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--case", required=True,
                    choices=["stopped-host", "stopped-watcher", "stopped-plasmashell", "no-bus"])
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
args = parser.parse_args()


def shot(name):
    return os.path.join(args.screenshots, f"tray-choice-{args.case}-{name}.png")


def refreshes(trace, mark=0):
    return sum(l.startswith("caption lblRecv") for l in trace.since(mark))


def start(session, ns, display, env):
    """The program and its window; with the time it was started."""
    started = time.monotonic()
    program = Program(session, ns, [args.program], types.SimpleNamespace(env=env),
                      log_path=os.path.join(args.logs, f"e2e-tray-choice-{args.case}.trace"))
    w = program.expect(lambda: display.window(WINDOW_TITLE), 20,
                       f'a window "{WINDOW_TITLE}"\n' + program.trace.tail())
    wait_for(lambda: display.viewable(w["id"]), 10, "the window viewable")
    program.started = started
    return program, w


def docked(program, display, what, timeout=DOCK_S):
    """Our icon in tint2 (its window in the X tree), no later than timeout seconds after
    the program started."""
    icon = program.expect(display.tray_icon, WAIT_S,
                          f"our icon docked in tint2 {what}\n{program.trace.tail()}")
    after = time.monotonic() - program.started
    if not program.trace.has(lambda l: l == "tray shown xembed"):
        raise Failure("an icon in tint2 but no XEmbed icon in the trace")
    display.screenshot(shot("docked"), (0, 0, 1024, 768))
    log(f"icon docked in tint2 at {icon['x']},{icon['y']} {icon['w']}x{icon['h']} {what}, "
        f"{after:.1f} s after start")
    if after > timeout:
        raise Failure(f"the icon docked {after:.1f} s after start {what} (at most {timeout} s)")
    return icon


def hide_and_restore(program, display, window, icon):
    display.click_twips(window, *HIDE_BUTTON)
    wait_for(lambda: not display.viewable(window["id"]), 5, "the window hidden after &Hide")
    display.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2, 1)
    wait_for(lambda: display.viewable(window["id"]) and display.wm_state(window["id"]) == "Normal",
             5, f"the window back after a click on the icon; {program.trace.tail()}")
    log("hidden with &Hide and restored from the icon in tint2")
    # A click at once after a window comes back is lost (openbox, Qt).
    time.sleep(1.0)


def case_stopped_host(session):
    require(["Xvfb", "openbox", "tint2", "lxqt-panel", "dbus-daemon", "gdbus", "xdotool",
             "xwininfo", "xprop", "import"])
    ns = Namespace(session, "choice")
    display = Display(session, "tint2")
    bus = Bus(session, desktop_env(session, display.env))
    panel = LxqtPanel(session, display, bus)
    panel.start()
    stopped = [panel.proc.pid] + children(panel.proc.pid)
    for pid in stopped:
        os.kill(pid, signal.SIGSTOP)
    session.cleanups.append(lambda: [os.kill(p, signal.SIGCONT) for p in stopped
                                     if os.path.exists(f"/proc/{p}")])
    log(f"lxqt-panel, watcher and host, stopped (pids {stopped})")

    program, window = start(session, ns, display, bus.env)
    program.expect(lambda: program.trace.has(lambda l: l == "tray sni watcher not answering"),
                   10, "the silent watcher passed over")
    added = program.trace.count()
    started = time.monotonic()
    icon = docked(program, display, "beside the stopped host")
    # Refreshes counted over two seconds at least: the icon may dock at once.
    time.sleep(max(0.0, 2.0 - (time.monotonic() - started)))
    waited = time.monotonic() - started
    # A GUI thread that waited for the watcher would have refreshed nothing meanwhile.
    n = refreshes(program.trace, added)
    if n < waited / 0.2 / 2:
        raise Failure(f"{n} refreshes in the {waited:.1f} s since the watcher was passed over: "
                      "the window waited for the stopped host")
    log(f"{n} refreshes in the {waited:.1f} s since the watcher was passed over")
    if program.trace.has(lambda l: l.startswith("tray shown sni")):
        raise Failure("the icon was given to the stopped host")
    hide_and_restore(program, display, window, icon)

    # The panel resumes: asked again, it gets the icon, which it draws itself.
    for pid in stopped:
        os.kill(pid, signal.SIGCONT)
    log("lxqt-panel resumed")
    program.expect(lambda: program.trace.has(lambda l: l.startswith("tray shown sni")), 10,
                   "the icon moved to the resumed host")
    wait_for(lambda: bus.item_of(program.proc.pid), 5, "our item with the resumed watcher")
    display.screenshot(shot("resumed"), (0, 0, 1024, 768))
    program.exit_cleanly(display, display.window(WINDOW_TITLE))


def top_tint2(session, display):
    """tint2 at the top of the screen, clear of the panel that a test puts at the bottom."""
    path = os.path.join(session.tmp("tint2-top"), "tint2rc")
    with open("/etc/xdg/tint2/tint2rc") as f:
        lines = [l for l in f if not l.startswith("launcher_item_app")]
    lines = ["panel_items = TS\n" if l.startswith("panel_items")
             else "panel_position = top center horizontal\n" if l.startswith("panel_position")
             else l for l in lines]
    with open(path, "w") as f:
        f.writelines(lines)
    session.spawn(["tint2", "-c", path], env=display.env)
    wait_for(lambda: "tint2" in display.x("xwininfo", "-root", "-tree", check=False).stdout, 60,
             f"tint2 on {display.name}")


def case_stopped_plasmashell(session):
    """kded5 answers for its stopped host: the host is passed over, and the XEmbed icon,
    which asks the bus nothing, docks in tint2 within seconds instead of going to kded5."""
    require(["Xvfb", "openbox", "tint2", "plasmashell", "kded5", "dbus-daemon", "gdbus",
             "xdotool", "xwininfo", "xprop", "import", "convert"])
    ns = Namespace(session, "kdestop")
    display = Display(session, None)
    bus = Bus(session, desktop_env(session, display.env), activatable=KdePanel.services)
    panel = KdePanel(session, display, bus)
    panel.start()
    strip = panel.strip()
    top_tint2(session, display)
    os.kill(panel.proc.pid, signal.SIGSTOP)
    session.cleanups.append(lambda: os.path.exists(f"/proc/{panel.proc.pid}")
                            and os.kill(panel.proc.pid, signal.SIGCONT))
    log(f"plasmashell stopped (pid {panel.proc.pid}); kded5 keeps answering; tint2 at the top")

    program, window = start(session, ns, display, bus.env)
    program.expect(lambda: program.trace.has(lambda l: l == "tray sni host not answering"),
                   10, "the stopped host passed over")
    icon = docked(program, display, "beside the stopped plasmashell")
    if program.trace.has(lambda l: l.startswith("tray shown sni")):
        raise Failure(f"the icon was given to kded5 for the stopped host: {program.trace.tail()}")
    hide_and_restore(program, display, window, icon)

    os.kill(panel.proc.pid, signal.SIGCONT)
    log("plasmashell resumed")
    program.expect(lambda: program.trace.has(lambda l: l.startswith("tray shown sni")), 10,
                   "the icon given to the resumed host")
    # A resumed plasmashell works through its backlog, in software, first.
    wait_for(lambda: icon_box(display, strip, shot("resumed-icon")), 25,
             "our icon drawn in plasmashell's panel", interval=0.2)
    wait_for(lambda: not display.tray_icon(), 5, "our icon gone from tint2")
    display.screenshot(shot("resumed"), (0, 0, 1024, 768))
    log("the resumed plasmashell draws the icon; tint2 has it no more")
    program.exit_cleanly(display, display.window(WINDOW_TITLE))


def case_stopped_watcher(session):
    """A watcher alone (the fake host), stopped: passed over, and the icon docks in tint2
    at once; resumed, it gets the icon."""
    require(["Xvfb", "openbox", "tint2", "dbus-daemon", "gdbus", "xdotool", "xwininfo",
             "xprop", "import"])
    if run(["/usr/bin/python3", "-c", "import dbus, gi"], check=False).returncode != 0:
        raise Failure("Debian's python3 lacks python3-dbus or python3-gi (build.sh installs them)")
    ns = Namespace(session, "watchstop")
    display = Display(session, "tint2")
    bus = Bus(session, desktop_env(session, display.env))
    host = session.spawn(["/usr/bin/python3", FAKE_HOST], env=bus.env, name="sni_host")
    wait_for(lambda: "ready" in session.output("sni_host"), 10, "the fake host ready")
    os.kill(host.pid, signal.SIGSTOP)
    session.cleanups.append(lambda: host.poll() is None and os.kill(host.pid, signal.SIGCONT))
    log(f"the watcher stopped (pid {host.pid})")

    program, window = start(session, ns, display, bus.env)
    program.expect(lambda: program.trace.has(lambda l: l == "tray sni watcher not answering"),
                   10, "the silent watcher passed over")
    icon = docked(program, display, "beside the stopped watcher")
    hide_and_restore(program, display, window, icon)

    os.kill(host.pid, signal.SIGCONT)
    log("the watcher resumed")
    program.expect(lambda: program.trace.has(lambda l: l.startswith("tray shown sni")), 10,
                   "the icon registered with the resumed watcher")
    wait_for(lambda: bus.item_of(program.proc.pid), 5, "our item with the resumed watcher")
    program.exit_cleanly(display, display.window(WINDOW_TITLE))


def bus_processes(display):
    """Live dbus-daemon and dbus-launch processes started for this display."""
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            name, state = stat.split("(", 1)[1].rsplit(")", 1)[0], stat.rsplit(")", 1)[1].split()[0]
            if name not in ("dbus-daemon", "dbus-launch") or state == "Z":
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                env = f.read().split(b"\0")
        except (OSError, IndexError):
            continue
        if f"DISPLAY={display.name}".encode() in env:
            found.add((int(entry), name))
    return found


def case_no_bus(session):
    require(["Xvfb", "openbox", "tint2", "xdotool", "xwininfo", "xprop", "import"])
    ns = Namespace(session, "nobus")
    display = Display(session, "tint2")
    env = dict(display.env)
    if "DBUS_SESSION_BUS_ADDRESS" in env:
        raise Failure("the display's environment names a session bus")
    before = bus_processes(display)
    program, window = start(session, ns, display, env)
    icon = docked(program, display, "without a session bus")
    new = bus_processes(display) - before
    if new:
        raise Failure(f"the program started a bus of its own: {sorted(new)}")
    hide_and_restore(program, display, window, icon)
    program.exit_cleanly(display, window)
    time.sleep(1.0)
    new = bus_processes(display) - before
    if new:
        raise Failure(f"a bus outlives the program: {sorted(new)}")
    log("no dbus-daemon or dbus-launch for the display, while the program ran or after")


CASES = {"stopped-host": case_stopped_host, "stopped-watcher": case_stopped_watcher,
         "stopped-plasmashell": case_stopped_plasmashell, "no-bus": case_no_bus}
sys.exit(main(f"tray-choice-{args.case}", CASES[args.case]))
