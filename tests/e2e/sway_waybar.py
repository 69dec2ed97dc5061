#!/usr/bin/env python3
"""The program on Wayland: a headless sway with waybar's tray as the
StatusNotifierItem host. sway refuses root, so everything on the desktop runs
as a user that the test makes for itself and removes again."""

import argparse
import glob
import json
import os
import pwd
import shutil
import signal
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Failure, Namespace, Program, Skip, log, main,  # noqa: E402
                     require, run, wait_for)
from desktop import TIP, TRAFFIC, Bus, TipHistory, icon_box, read_text  # noqa: E402

APP_ID = "quillmere"
BAR_HEIGHT = 30
PROMPT_S = 3
# How long the pointer rests on the icon with the tooltip open, and how recent
# the tip that it shows at the end must be.
REST_S = 6
FRESH_S = 1.0
POINTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wl_pointer.py")

SWAY_CONFIG = """output * bg #404040 solid_color
output HEADLESS-1 resolution 1024x768
default_border normal
"""
WAYBAR_CONFIG = {"layer": "top", "position": "top", "height": BAR_HEIGHT,
                 "modules-right": ["tray"], "tray": {"icon-size": 16, "spacing": 4}}
WAYBAR_STYLE = "* { font-size: 12px; } window#waybar { background: #dddddd; }\n"

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
parser.add_argument("--case", default="activate-restores-and-menu-exits",
                    choices=["activate-restores-and-menu-exits", "open-tip-follows-traffic"])
args = parser.parse_args()


# The first case keeps the names it always had.
SUFFIX = "" if args.case == "activate-restores-and-menu-exits" else "-" + args.case


def shot(name):
    return os.path.join(args.screenshots, f"sway-waybar{SUFFIX}-{name}.png")


class User:
    """A user of the test's own; its processes and the user itself go at the end."""

    def __init__(self, session):
        self.name = f"qme2e{os.getpid()}"
        self.home = os.path.join(session.tmpdir, "home")
        for attempt in range(20):  # another test may hold the lock on the password files
            r = run(["useradd", "--system", "--no-create-home", "--home-dir", self.home,
                     "--shell", "/usr/sbin/nologin", "--user-group", self.name], check=False)
            if r.returncode == 0:
                break
            if r.returncode != 10 and "lock" not in r.stderr:
                raise Failure(f"useradd failed ({r.returncode}): {r.stderr.strip()}")
            time.sleep(0.25)
        else:
            raise Failure("useradd could not lock the password files")
        session.cleanups.append(self.remove)
        pw = pwd.getpwnam(self.name)
        self.uid, self.gid = pw.pw_uid, pw.pw_gid
        self.argv = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups"]
        os.chmod(session.tmpdir, 0o711)  # the user walks through to its own folders
        self.runtime = self.folder(os.path.join(session.tmpdir, "runtime-user"), 0o700)
        self.folder(self.home, 0o755)
        self.config = self.folder(os.path.join(self.home, ".config"), 0o755)
        log(f"user {self.name} ({self.uid}), runtime dir {self.runtime}")

    def folder(self, path, mode):
        os.makedirs(path, exist_ok=True)
        os.chown(path, self.uid, self.gid)
        os.chmod(path, mode)
        return path

    def write(self, path, text):
        self.folder(os.path.dirname(path), 0o755)
        with open(path, "w") as f:
            f.write(text)
        os.chown(path, self.uid, self.gid)

    def processes(self):
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.stat(f"/proc/{entry}").st_uid == self.uid:
                        found.append(int(entry))
                except OSError:
                    pass
        return found

    def remove(self):
        # Whatever runs as this user was started by this test.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in self.processes():
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 3
            while self.processes() and time.monotonic() < deadline:
                time.sleep(0.1)
        for attempt in range(20):
            r = run(["userdel", self.name], check=False)
            if r.returncode in (0, 6):  # 6: already gone
                break
            time.sleep(0.25)
        else:
            log(f"cleanup: userdel {self.name}: {r.stderr.strip()}")


class Sway:
    """A headless sway as the user, and what swaymsg and grim see."""

    def __init__(self, session, user, env):
        self.session = session
        self.user = user
        config = os.path.join(user.config, "sway", "config")
        user.write(config, SWAY_CONFIG)
        self.env = dict(env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1")
        self.proc = session.spawn(user.argv + ["sway", "-c", config], env=self.env, name="sway")
        try:
            wait_for(lambda: self.proc.poll() is None and self.sockets(), 20,
                     "sway's Wayland and IPC sockets")
        except Failure as e:
            raise Failure(f"{e}\n  sway: {session.output('sway')}")
        wayland, ipc = self.sockets()
        self.env.update(WAYLAND_DISPLAY=wayland, SWAYSOCK=ipc)
        log(f"sway on {wayland}")

    def sockets(self):
        wayland = [p for p in glob.glob(os.path.join(self.user.runtime, "wayland-*"))
                   if not p.endswith(".lock")]
        ipc = glob.glob(os.path.join(self.user.runtime, "sway-ipc.*.sock"))
        return (os.path.basename(wayland[0]), ipc[0]) if wayland and ipc else None

    def as_user(self, *argv, check=True, timeout=30):
        return run(self.user.argv + list(argv), check=check, env=self.env, timeout=timeout)

    def msg(self, *argv):
        return self.as_user("swaymsg", *argv).stdout

    def views(self):
        """Every window in sway's tree: app id, title, visible, workspace."""
        tree = json.loads(self.msg("-t", "get_tree", "--raw"))
        found = []

        def walk(node, workspace):
            if node.get("type") == "workspace":
                workspace = node.get("name")
            if node.get("app_id") is not None or node.get("window_properties"):
                found.append({"app_id": node.get("app_id"), "name": node.get("name"),
                              "visible": node.get("visible"), "workspace": workspace,
                              "shell": node.get("shell"), "id": node.get("id"),
                              "rect": node.get("rect")})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, workspace)
        walk(tree, None)
        return found

    def ours(self):
        return [v for v in self.views() if v["app_id"] == APP_ID]

    def shown(self):
        """Our window, when it is visible on an output's workspace."""
        for v in self.ours():
            if v["visible"] and v["workspace"] != "__i3_scratch":
                return v
        return None

    # Enough of a display for desktop.icon_box: screenshots by grim.
    def screenshot(self, path, box=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        inner = os.path.join(self.user.runtime, "shot.png")
        argv = ["grim"]
        if box:
            argv += ["-g", f"{box[0]},{box[1]} {box[2]}x{box[3]}"]
        self.as_user(*argv, inner)
        shutil.move(inner, path)
        log(f"screenshot {path}")

    def x(self, *argv, check=True):
        return run(list(argv), check=check)


def body(session):
    if os.geteuid() != 0:
        raise Skip("needs root: makes a user, network namespaces")
    require(["sway", "swaymsg", "waybar", "grim", "wtype", "dbus-daemon", "gdbus", "setpriv",
             "useradd", "userdel", "convert"])
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*.so"):
        raise Skip("not installed: qt6-wayland")
    user = User(session)
    ns = Namespace(session, "sway")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SWAYSOCK",
                        "XAUTHORITY", "SESSION_MANAGER")}
    env.update(HOME=user.home, XDG_CONFIG_HOME=user.config, XDG_RUNTIME_DIR=user.runtime,
               XDG_CACHE_HOME=os.path.join(user.home, ".cache"), NO_AT_BRIDGE="1")
    bus = Bus(session, env, user=user)
    sway = Sway(session, user, bus.env)
    waybar_dir = os.path.join(user.config, "waybar")
    user.write(os.path.join(waybar_dir, "config"), json.dumps(WAYBAR_CONFIG))
    user.write(os.path.join(waybar_dir, "style.css"), WAYBAR_STYLE)
    def start_waybar():
        proc = session.spawn(user.argv + ["waybar", "-c", os.path.join(waybar_dir, "config"),
                                          "-s", os.path.join(waybar_dir, "style.css")],
                             env=sway.env, name="waybar")
        try:
            wait_for(lambda: proc.poll() is None and bus.watcher() and bus.host_registered(), 20,
                     "waybar's StatusNotifierWatcher with a host on the bus")
        except Failure as e:
            raise Failure(f"{e}\n  waybar: {session.output('waybar')}")
        log(f"waybar is the watcher and host (names: "
            f"{', '.join(n for n in bus.names() if not n.startswith(':'))})")
        return proc, time.monotonic()

    waybar, _ = start_waybar()

    # Under another name: the app id must not come from the binary's name.
    binary = os.path.join(user.folder(os.path.join(session.tmpdir, "bin"), 0o755), "netmon-test")
    shutil.copy2(args.program, binary)
    inner = {"QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": user.runtime,
             "WAYLAND_DISPLAY": sway.env["WAYLAND_DISPLAY"]}
    if os.environ.get("ASAN_OPTIONS"):
        # The Wayland libraries have no frame pointers: the fast unwinder stops in
        # them, and what they keep at exit would escape the suppressions.
        inner["ASAN_OPTIONS"] = (os.environ["ASAN_OPTIONS"] + ":verify_asan_link_order=0"
                                 ":fast_unwind_on_malloc=0")
    if os.environ.get("LSAN_OPTIONS"):
        # The user may not reach into the checkout: it reads a copy of the suppressions.
        options = []
        for option in os.environ["LSAN_OPTIONS"].split(":"):
            key, _, value = option.partition("=")
            if key == "suppressions" and value:
                copy = os.path.join(os.path.dirname(binary), "lsan.supp")
                shutil.copyfile(value, copy)
                os.chmod(copy, 0o644)
                option = "suppressions=" + copy
            options.append(option)
        inner["LSAN_OPTIONS"] = ":".join(options)
    program = Program(session, ns, user.argv + [binary], types.SimpleNamespace(env=sway.env),
                      extra_env=inner,
                      log_path=os.path.join(args.logs, f"e2e-sway-waybar{SUFFIX}.trace"))
    def titled():
        return next((v for v in sway.views() if v["name"] == WINDOW_TITLE and v["visible"]), None)
    try:
        view = program.expect(titled, 20, f'a window "{WINDOW_TITLE}" in sway')
    except Failure as e:
        raise Failure(f"{e}; sway has {sway.views()}\n{program.trace.tail()}")
    if view["app_id"] != APP_ID:
        raise Failure(f'the window of {os.path.basename(binary)} has app id {view["app_id"]!r}, '
                      f'not "{APP_ID}"')
    if view["shell"] != "xdg_shell":
        raise Failure(f"the window is a {view['shell']} window, not a native Wayland one")
    log(f"window {view['id']} app id {APP_ID}, {view['shell']}, on workspace {view['workspace']}")

    item = program.expect(lambda: bus.item_of(program.proc.pid), 10,
                          f"our item among the watcher's {bus.items()}")
    log(f"item {item} registered")
    bar = (0, 0, 1024, BAR_HEIGHT)
    icon = wait_for(lambda: icon_box(sway, bar, shot("icon")), PROMPT_S,
                    "our icon drawn in waybar's tray", interval=0.2)
    log(f"icon drawn at {icon['x']},{icon['y']} {icon['w']}x{icon['h']}")
    sway.screenshot(shot("window"))
    if args.case == "open-tip-follows-traffic":
        open_tip_follows_traffic(session, user, ns, sway, program, icon)
        return

    def activate(what):
        mark = program.trace.count()
        bus.call(item[0], item[1], "org.kde.StatusNotifierItem.Activate", "0", "0")
        try:
            v = wait_for(sway.shown, 5, f"the window back after Activate, {what}")
        except Failure as e:
            raise Failure(f"{e}; sway has {sway.ours()}; the program wrote "
                          f"{[l for l in program.trace.since(mark) if not l.startswith(('cell', 'caption', 'picture'))][:12]}")
        log(f"Activate brought the window back {what}")
        return v

    def hide_with_keys():
        """"&Hide" by Alt+H, typed as the user would, into the focused (only) window."""
        # A virtual keyboard's first keys may reach it before it is ready, so the user
        # presses again.
        for attempt in range(4):
            sway.as_user("wtype", "-s", "400", "-M", "alt", "-s", "50", "h", "-m", "alt")
            try:
                wait_for(lambda: not sway.shown(), 1.5, "hidden", interval=0.1)
                return
            except Failure:
                pass
        raise Failure(f"the window not hidden after Alt+H, four times ({sway.ours()})")

    # "&Hide": the window goes, Activate brings it back.
    time.sleep(1.5)
    hide_with_keys()
    sway.screenshot(shot("hidden"))
    log("hidden with &Hide")
    activate("from &Hide")
    sway.screenshot(shot("after-hide-activate"))

    # The compositor hides it in its scratchpad; the program is not told.
    sway.msg(f'[app_id="{APP_ID}"] move scratchpad')
    wait_for(lambda: not sway.shown() and any(v["workspace"] == "__i3_scratch"
                                               for v in sway.ours()),
             5, f"the window in the scratchpad ({sway.ours()})")
    log("moved to the scratchpad")
    time.sleep(0.5)
    activate("from the scratchpad")
    sway.screenshot(shot("after-scratchpad-activate"))

    # waybar goes while the window is hidden: the window comes back where the user
    # reaches it; a new waybar gets the icon.
    hide_with_keys()
    os.kill(waybar.pid, signal.SIGKILL)
    waybar.wait()
    log("waybar killed")
    wait_for(lambda: sway.ours() and all(v["workspace"] != "__i3_scratch" for v in sway.ours()),
             PROMPT_S, f"the window mapped again after waybar went away ({sway.ours()})")
    sway.screenshot(shot("host-gone"))
    log(f"the window is back after the host went: {sway.ours()}")
    waybar, host_up = start_waybar()
    item = program.expect(lambda: bus.item_of(program.proc.pid),
                          round(max(0.2, PROMPT_S - (time.monotonic() - host_up)), 1),
                          f"our item with the new waybar within {PROMPT_S} s ({bus.items()})")
    wait_for(lambda: icon_box(sway, bar, shot("icon-again")), PROMPT_S, "our icon in the new waybar",
             interval=0.2)
    log(f"item {item} registered with the new waybar")

    # The menu's Exit, as the host sends it.
    path, entries = bus.menu_items(item)
    if list(entries) != ["Restore", "Exit"]:
        raise Failure(f"the item's menu holds {entries}, not Restore and Exit in this order")
    bus.call(item[0], path, "com.canonical.dbusmenu.Event", str(entries["Exit"]),
             "clicked", "<int32 0>", "0")
    code = program.wait_exit(10)
    if code != 0:
        raise Failure(f"the program ended with {code} after the menu's Exit")
    wait_for(lambda: not bus.items(), 5, f"no item left with the watcher ({bus.items()})")
    wait_for(lambda: icon_box(sway, bar, shot("after-exit")) is None, 5,
             "the icon gone from waybar")
    if program.errors:
        raise Failure("errors on standard error: " + "; ".join(program.errors))
    log("exit code 0 after the menu's Exit, item unregistered, icon gone")


def open_tip_follows_traffic(session, user, ns, sway, program, icon):
    """A pointer rests on the icon while traffic flows: waybar's tooltip stays open and
    shows, at the end, a tip that was the program's less than FRESH_S before."""
    tips = TipHistory(program.trace)
    session.spawn(ns.exec_argv([sys.executable, "-c", TRAFFIC.format(count=(REST_S + 20) * 10)]))
    wait_for(lambda: tips.changes_in(1.0) >= 3, 10,
             "the tip changing several times a second under the traffic")
    # The compositor has no pointer of its own: a virtual one, as the user, held on the icon.
    helper = os.path.join(user.folder(os.path.join(session.tmpdir, "tools"), 0o755),
                          "wl_pointer.py")
    shutil.copy(POINTER, helper)
    os.chmod(helper, 0o755)
    cx, cy = icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2
    session.spawn(user.argv + [sys.executable, helper, str(cx), str(cy), "1024", "768",
                               str(REST_S + 15)], env=sway.env, name="wl_pointer")
    # The tooltip hangs below the bar, towards the icon; it has no window to find.
    box = (max(0, cx - 450), BAR_HEIGHT, min(1024, cx + 20) - max(0, cx - 450), 60)

    def reading(name):
        t = time.monotonic()
        text = read_text(sway, shot(name), box)
        m = TIP.search(text.replace(" :", ":"))
        return t, ((int(m.group(1)), int(m.group(2))) if m else None), text

    opened = wait_for(lambda: reading("tip-opened")[1] and time.monotonic(), 8,
                      f"waybar's tooltip while the pointer rests on the icon "
                      f"({session.output('wl_pointer')})", interval=0.2)
    log(f"tooltip open, reads {reading('tip-opened')[2]!r}")
    misses = 0
    while time.monotonic() - opened < REST_S:
        t, totals, text = reading("tip-resting")
        # Two readings in a row without the tip: closed, not a misread.
        misses = 0 if totals else misses + 1
        if misses >= 2:
            raise Failure(f"waybar's tooltip closed {t - opened:.1f} s after it opened while the "
                          f"pointer rested on the icon: read {text!r}")
        time.sleep(0.5)
    readings = []
    for attempt in range(3):
        t, totals, text = reading(f"tip-rested-{attempt}")
        readings.append(text)
        if totals and totals in tips.current_since(t - FRESH_S):
            break
        time.sleep(0.3)
    else:
        raise Failure(f"after {REST_S} s at rest waybar's tooltip reads {readings}, not a tip of "
                      f"the last {FRESH_S:g} s: the program's tips since were "
                      f"{tips.current_since(t - FRESH_S)}")
    sway.screenshot(shot("tip-rested"), (0, 0, 1024, BAR_HEIGHT + 70))
    log(f"after {REST_S} s at rest the tooltip reads {text!r}, which stopped being the "
        f"program's tip {tips.age_of(totals, t):.2f} s before")
    if tips.changes_in(3.0) < 3:
        raise Failure("the traffic stopped while the tip was checked; the check proved nothing")
    if program.errors:
        raise Failure("errors on standard error: " + "; ".join(program.errors))


sys.exit(main("sway-waybar", body))
