"""Session buses and the panels that host StatusNotifierItems on them.

A Bus is a dbus-daemon of the test's own, reached by a socket path (abstract
sockets do not cross network namespaces), that activates only the services
a panel needs. Panels are started, killed and started again by the tests;
each knows where it draws our icon, its tooltip and its menu.
"""

import os
import re
import shutil
import signal
import threading
import time

from harness import Failure, log, run, wait_for

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
DBUSMENU = "com.canonical.dbusmenu"
# The program's pictures: black frames, navy cable, olive or yellow screens.
ICON_COLOURS = ("#000080", "#808000", "#FFFF00")
TIP = re.compile(r"Bytes received: (\d+) Bytes sent: (\d+)")

# On the namespace's loopback: first a burst that takes the totals to six digits,
# so that the tip keeps its width while it is read (a host may keep the tooltip's
# first size), then 10 datagrams a second, at most this many.
TRAFFIC = """
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(60):
    s.sendto(b"quillmere" * 200, ("127.0.0.1", 9))
for i in range({count}):
    s.sendto(b"quillmere" * 20, ("127.0.0.1", 9))
    time.sleep(0.1)
"""


class TipHistory:
    """Every tip the program gave its tray, with the time the trace said so; and
    the tips that went out to a StatusNotifierItem host."""

    def __init__(self, trace):
        self.lock = threading.Lock()
        self.given = []
        self.sent = []
        trace.listeners.append(self.feed)

    def feed(self, line, trace):
        if line.startswith(("tray add ", "tray modify ")) and " tip " in line:
            m = TIP.search(line.split(" tip ", 1)[1])
            if m:
                with self.lock:
                    self.given.append((time.monotonic(), int(m.group(1)), int(m.group(2))))
        elif line.startswith("tray tip sent "):
            m = TIP.search(line)
            if m:
                with self.lock:
                    self.sent.append((time.monotonic(), int(m.group(1)), int(m.group(2))))

    def current_since(self, t):
        """The tips that were the program's latest at some moment from t on."""
        with self.lock:
            before = [g for g in self.given if g[0] < t]
            after = [g for g in self.given if g[0] >= t]
        return [(r, s) for _, r, s in (before[-1:] + after)]

    def changes_in(self, seconds):
        with self.lock:
            return sum(1 for g in self.given if g[0] >= time.monotonic() - seconds)

    def last_sent(self):
        with self.lock:
            return self.sent[-1] if self.sent else None

    def age_of(self, pair, now):
        """How long before now pair stopped being the program's latest tip, or None."""
        with self.lock:
            given = list(self.given)
        age = None
        for i, (_, r, s) in enumerate(given):
            if (r, s) == pair:
                end = given[i + 1][0] if i + 1 < len(given) else now
                age = max(0.0, now - end)
        return age


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

GVARIANT_STRING = re.compile(r"'((?:[^'\\]|\\.)*)'|\"((?:[^\"\\]|\\.)*)\"")


def strings(text):
    """The string literals of a value as gdbus prints it."""
    return [a if a is not None else b for a, b in GVARIANT_STRING.findall(text)]


def desktop_env(session, base):
    """A home of the test's own, so that no panel reads or writes the user's settings."""
    home = session.tmp("home")
    env = dict(base, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"),
               NO_AT_BRIDGE="1", GTK_A11Y="none")
    for k in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        os.makedirs(env[k], exist_ok=True)
    env.pop("SESSION_MANAGER", None)
    return env


class Bus:
    """A session bus of the test's own."""

    def __init__(self, session, env, activatable=(), user=None):
        """user: runs the bus and every gdbus call as that user (.argv, .uid, .gid)."""
        self.session = session
        root = session.tmp("bus")
        self.socket = os.path.join(root, "socket")
        services = os.path.join(root, "services")
        os.makedirs(services, exist_ok=True)
        for name in activatable:
            shutil.copy(f"/usr/share/dbus-1/services/{name}.service", services)
        config = os.path.join(root, "session.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(socket=self.socket, services=services))
        self.as_user = list(user.argv) if user else []
        if user:
            os.chown(root, user.uid, user.gid)
        self.address = f"unix:path={self.socket}"
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.proc = session.spawn(self.as_user + ["dbus-daemon", "--nofork", "--nopidfile",
                                                  f"--config-file={config}"], env=self.env,
                                  name="dbus-daemon")
        session.cleanups.append(self.stop_activated)
        wait_for(lambda: self.proc.poll() is not None or self.names(), 10,
                 "the session bus answers")
        if self.proc.poll() is not None:
            raise Failure(f"dbus-daemon ended: {session.output('dbus-daemon')}")

    def gdbus(self, *args, check=True, timeout=10):
        return run(self.as_user + ["gdbus", *args], check=check, env=self.env, timeout=timeout)

    def call(self, dest, path, method, *args, check=True):
        return self.gdbus("call", "--session", "--dest", dest, "--object-path", path,
                          "--method", method, "--", *args, check=check).stdout

    def names(self):
        r = self.gdbus("call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                       "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames",
                       check=False, timeout=5)
        return strings(r.stdout) if r.returncode == 0 else []

    def pid(self, name):
        r = self.gdbus("call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                       "/org/freedesktop/DBus", "--method",
                       "org.freedesktop.DBus.GetConnectionUnixProcessID", name, check=False)
        m = re.search(r"uint32 (\d+)", r.stdout)
        return int(m.group(1)) if m else None

    def prop(self, dest, path, iface, name):
        """The property's value as gdbus prints it, or None."""
        r = self.gdbus("call", "--session", "--dest", dest, "--object-path", path, "--method",
                       "org.freedesktop.DBus.Properties.Get", iface, name, check=False)
        return r.stdout.strip() if r.returncode == 0 else None

    def watcher(self):
        return WATCHER in self.names()

    def host_registered(self):
        return (self.prop(WATCHER, "/StatusNotifierWatcher", WATCHER,
                          "IsStatusNotifierHostRegistered") or "").find("true") >= 0

    def items(self):
        """The watcher's registered items as (service, object path)."""
        v = self.prop(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems")
        result = []
        for entry in strings(v or ""):
            service, slash, path = entry.partition("/")
            result.append((service, "/" + path if slash else "/StatusNotifierItem"))
        return result

    def item_of(self, pid):
        """The registered item that the process pid owns, or None."""
        for service, path in self.items():
            if self.pid(service) == pid:
                return service, path
        return None

    def tooltip(self, item):
        """The item's ToolTip: (icon name, title, description)."""
        v = self.prop(item[0], item[1], ITEM, "ToolTip")
        if v is None:
            return None
        s = strings(v)
        return (s + ["", "", ""])[:3] if s else None

    def menu_items(self, item):
        """The item's dbusmenu entries: {label without mnemonic marks: id}."""
        v = self.prop(item[0], item[1], ITEM, "Menu")
        m = re.search(r"objectpath '([^']+)'|'(/[^']*)'", v or "")
        if not m:
            raise Failure(f"the item has no Menu object path: {v}")
        path = m.group(1) or m.group(2)
        layout = self.call(item[0], path, DBUSMENU + ".GetLayout", "0", "-1", "[]")
        found = {}
        for ident, props in re.findall(r"\((\d+), \{([^{}]*)\}", layout):
            label = re.search(r"'label': <'([^']*)'>", props)
            if label:
                found[label.group(1).replace("_", "").replace("&", "")] = int(ident)
        return path, found

    def stop_activated(self):
        """Ends the services the bus started for its clients (xfconfd and the like)."""
        ours = []
        for name in self.names():
            if name.startswith(":"):
                pid = self.pid(name)
                if pid and descends_from(pid, self.proc.pid):
                    ours.append(pid)
        for pid in ours:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


def descends_from(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        try:
            with open(f"/proc/{pid}/stat") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            return False
    return False


def children(pid):
    """The processes whose parent is pid."""
    result = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        result.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return result


XFCE_PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="16"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
"""


class Panel:
    """A panel process on the display, hosting StatusNotifierItems on the bus."""

    name = None

    def __init__(self, session, display, bus):
        self.session = session
        self.display = display
        self.bus = bus
        self.proc = None

    def start(self):
        self.configure()
        self.proc = self.session.spawn(self.argv(), env=self.bus.env)
        started = time.monotonic()
        try:
            wait_for(lambda: self.proc.poll() is None and self.bus.watcher()
                     and self.bus.host_registered(), 20,
                     f"{self.name}'s StatusNotifierWatcher with a host on the bus")
        except Failure as e:
            raise Failure(f"{e}\n  {self.name}: {self.session.output(self.argv()[0])}")
        log(f"{self.name} is the watcher and host after {time.monotonic() - started:.1f} s "
            f"(names: {', '.join(n for n in self.bus.names() if not n.startswith(':'))})")
        return started

    def kill(self):
        """Kills the panel and the plugin processes it started, at once."""
        if not self.proc or self.proc.poll() is not None:
            return
        doomed = [self.proc.pid] + children(self.proc.pid)
        for pid in doomed:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.proc.wait()
        log(f"{self.name} killed (pids {doomed})")

    def strip(self):
        """The panel's window on the screen: (x, y, w, h), or None while it has none."""
        for w in self.display.windows():
            if w["name"] == self.panel_name and w["w"] >= 300 and self.display.viewable(w["id"]):
                return (w["x"], w["y"], w["w"], w["h"])
        return None

    def top_levels(self, window_type):
        """Viewable top-level windows of the panel's processes with this _NET_WM_WINDOW_TYPE."""
        found = []
        for w in self.display.windows():
            if (w["depth"] == 1 and self.window_class in w["class"] and w["w"] > 20
                    and w["h"] > 10 and self.display.viewable(w["id"])):
                t = self.display.x("xprop", "-id", w["id"], "_NET_WM_WINDOW_TYPE",
                                   check=False).stdout
                if window_type in t:
                    found.append(w)
        return found

    def tooltip_window(self):
        w = self.top_levels("_NET_WM_WINDOW_TYPE_TOOLTIP")
        return w[0] if w else None

    def menu_window(self):
        w = self.top_levels("_NET_WM_WINDOW_TYPE_POPUP_MENU")
        if not w:
            w = self.top_levels("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")
        return w[0] if w else None


class XfcePanel(Panel):
    """xfce4-panel with its systray plugin, which is the watcher and the host."""

    name = "xfce4-panel"
    window_class = '"wrapper-2.0"'
    services = ["org.xfce.Xfconf"]  # its settings daemon, started by the bus

    def configure(self):
        d = os.path.join(self.bus.env["XDG_CONFIG_HOME"], "xfce4/xfconf/xfce-perchannel-xml")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE_PANEL_CONFIG)

    def argv(self):
        return ["xfce4-panel", "--disable-wm-check"]

    panel_name = "xfce4-panel"


LXQT_PANEL_CONFIG = """[General]
__userfile__=true
panels=panel1

[panel1]
plugins=spacer, statusnotifier
position=Top
desktop=0
panelSize=32
iconSize=22
background-color=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff\\xe0\\xe0\\xe0\\xe0\\xe0\\xe0\\0\\0)

[spacer]
type=spacer
expandable=true

[statusnotifier]
alignment=Right
type=statusnotifier
"""


class LxqtPanel(Panel):
    """lxqt-panel with its statusnotifier plugin, which is the watcher and the host."""

    name = "lxqt-panel"
    window_class = '"lxqt-panel"'
    services = []
    panel_name = "LXQt Panel"

    def configure(self):
        d = os.path.join(self.bus.env["XDG_CONFIG_HOME"], "lxqt")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "panel.conf"), "w") as f:
            f.write(LXQT_PANEL_CONFIG)

    def argv(self):
        return ["lxqt-panel"]


class KdePanel(Panel):
    """plasmashell's panel with its system tray, the host, and kded5 beside it, which keeps
    the watcher (and goes on saying that a host is registered after plasmashell went)."""

    name = "plasmashell"
    window_class = '"plasmashell"'
    panel_name = "Plasma"
    # kded5 and the daemons plasmashell will not start without, started by the bus.
    services = ["org.kde.kded5", "org.kde.ActivityManager", "org.kde.kglobalaccel"]
    kded = None

    def configure(self):
        if self.kded and self.kded.poll() is None:
            return
        self.kded = self.session.spawn(["kded5"], env=self.bus.env)
        wait_for(lambda: "org.kde.kded5" in self.bus.names(), 60, "kded5 on the bus")
        # The session's start loads it; plasmashell's tray asks for it too late.
        self.bus.call("org.kde.kded5", "/kded", "org.kde.kded5.loadModule", "statusnotifierwatcher")
        wait_for(self.bus.watcher, 20, "kded5's StatusNotifierWatcher")

    def argv(self):
        return ["plasmashell", "--no-respawn"]

    def host_name(self):
        return f"org.kde.StatusNotifierHost-{self.proc.pid}" if self.proc else None

    def start(self):
        self.configure()
        # No GL under Xvfb: Qt Quick draws in software. No crash dialog when it is killed.
        env = dict(self.bus.env, QT_QUICK_BACKEND="software", LIBGL_ALWAYS_SOFTWARE="1",
                   KDE_DEBUG="1")
        self.proc = self.session.spawn(self.argv(), env=env)
        started = time.monotonic()
        try:
            wait_for(lambda: self.proc.poll() is None and self.host_name() in self.bus.names()
                     and self.strip(), 90, "plasmashell's host name and its panel")
        except Failure as e:
            raise Failure(f"{e}\n  plasmashell: {self.session.output('plasmashell')}")
        ready = time.monotonic()
        log(f"plasmashell is the host ({self.host_name()}) after "
            f"{ready - started:.1f} s; kded5 keeps the watcher")
        # plasmashell takes seconds to load its shell under load: the program's
        # promptness counts from the host's being there, not from its spawn.
        return ready


def icon_box(display, strip, path):
    """Where the program's icon shows in the strip, from a screenshot kept at path, or None."""
    display.screenshot(path, strip)
    out = display.x("convert", path, "-depth", "8", "txt:-").stdout
    wanted = [tuple(int(c[i:i + 2], 16) for i in (1, 3, 5)) for c in ICON_COLOURS]
    xs, ys = [], []
    for m in re.finditer(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", out, re.M):
        px = tuple(int(v) for v in m.groups()[2:])
        if any(sum(abs(a - b) for a, b in zip(px, c)) < 60 for c in wanted):
            xs.append(int(m.group(1)))
            ys.append(int(m.group(2)))
    if len(xs) < 20:
        return None
    return {"x": strip[0] + min(xs), "y": strip[1] + min(ys), "w": max(xs) - min(xs) + 1,
            "h": max(ys) - min(ys) + 1, "pixels": len(xs)}


def read_text(display, path, box, lines=1):
    """The text in box on the screen, read by OCR from a screenshot kept at path."""
    display.screenshot(path, box)
    big = path[:-4] + "-ocr.png"
    display.x("convert", path, "-colorspace", "Gray", "-scale", "300%", big)
    # One thread: on a busy machine tesseract's thread pool makes it many times slower.
    r = run(["tesseract", big, "-", "--psm", "7" if lines == 1 else "6"], check=False,
            env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    os.unlink(big)
    return r.stdout.strip()
