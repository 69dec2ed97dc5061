"""The whole program under a display and in network namespaces of its own.

Each driver builds a Session: it starts Xvfb (-displayfd), openbox and an
XEmbed tray host, makes its namespaces, runs the program with
QUILLMERE_TRACE=1 and reads the trace as it comes. Everything it starts it
stops again, on failure and on SIGTERM (ctest's timeout) as well.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
WINDOW_TITLE = "Network Interfaces Information"
# The same while the interface table cannot be read.
FAILING_TITLE = "Cannot read interfaces - " + WINDOW_TITLE
APP_CLASS = "quillmere"
# The design's client area in twips; the window's pixel width gives the scale.
CLIENT_WIDTH_TWIPS = 6480


# The docked icon's window name: the tip.
TIP_NAME = re.compile(r"Bytes received: \d+ Bytes sent: \d+")

# "E&xit" in the design, in twips: left, top, width, height.
EXIT_BUTTON = (5160, 720, 1215, 375)


class Failure(Exception):
    """What the test wanted to see and did not."""


class Skip(Exception):
    pass


def log(msg):
    print(f"[{time.strftime('%H:%M:%S')}] {msg}", flush=True)


def run(cmd, check=True, env=None, timeout=30, input=None):
    r = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=timeout, input=input)
    if check and r.returncode != 0:
        raise Failure(f"{' '.join(cmd)} failed ({r.returncode}): {r.stderr.strip()}")
    return r


def wait_for(cond, timeout, what, interval=0.05):
    """Polls cond until it gives something true; fails naming what was not seen."""
    deadline = time.monotonic() + timeout
    while True:
        v = cond()
        if v:
            return v
        if time.monotonic() > deadline:
            raise Failure(f"not seen within {timeout:g} s: {what}")
        time.sleep(interval)


def require(tools):
    if os.geteuid() != 0:
        raise Skip("needs root: makes network namespaces and veth pairs")
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise Skip("not installed: " + ", ".join(missing))


def grouped_number(text):
    """The value of a total as the labels show it ("78 025 490"; empty is 0)."""
    digits = text.replace(" ", "")
    return int(digits) if digits else 0


# About 1 MB/s of UDP to port 9 of an address: 1000 datagrams of 1000 bytes a
# second, paced by the clock. Prints the seconds it sent for.
_SENDER = """
import socket, time, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
payload, per_second, seconds = b"q" * 1000, 1000, float(sys.argv[2])
start, sent = time.monotonic(), 0
while True:
    now = time.monotonic() - start
    if now >= seconds:
        break
    while sent < int(now * per_second) + 1:
        s.sendto(payload, (sys.argv[1], 9))
        sent += 1
    time.sleep(0.002)
print(time.monotonic() - start)
"""


def paced_sender(address, seconds):
    """The command line of that sender, to run in a namespace."""
    return [sys.executable, "-c", _SENDER, address, str(seconds)]


RATE_UNITS = {"B/s": 1, "kB/s": 1e3, "MB/s": 1e6, "GB/s": 1e9,
              "bit/s": 1 / 8, "kbit/s": 1e3 / 8, "Mbit/s": 1e6 / 8, "Gbit/s": 1e9 / 8}


def bytes_per_second(text):
    """A rate row's value in bytes a second, and its unit ("1.02 MB/s")."""
    m = re.fullmatch(r"(\d+(?:\.\d+)?) (\S+)", text or "")
    if not m or m.group(2) not in RATE_UNITS:
        raise Failure(f"not a rate: {text!r}")
    return float(m.group(1)) * RATE_UNITS[m.group(2)], m.group(2)


class Trace:
    """The program's trace lines, and the window as they leave it."""

    def __init__(self):
        self.lines = []
        self.lock = threading.Lock()
        self.cells = {}
        self.captions = {}
        self.combo = []
        self.index = None
        self.shown = None
        self.title = WINDOW_TITLE
        self.listeners = []

    def feed(self, line):
        with self.lock:
            self.lines.append(line)
            self._apply(line)
            for f in self.listeners:
                f(line, self)

    def _apply(self, line):
        word, _, rest = line.partition(" ")
        if word == "cell":
            row, _, text = rest.partition(" ")
            self.cells[int(row)] = text
        elif word == "caption":
            label, _, text = rest.partition(" ")
            self.captions[label] = text
        elif word == "combo":
            op, _, args = rest.partition(" ")
            if op == "clear":
                self.combo = []
                self.index = -1
            elif op in ("insert", "remove", "text"):
                i, _, text = args.partition(" ")
                i = int(i)
                if not 0 <= i <= len(self.combo) - (op != "insert"):
                    raise Failure(f"combo {op} at {i} in a list of {len(self.combo)}: {line}")
                # The toolkit keeps the selection on its entry, or drops it with it.
                if op == "insert":
                    self.combo.insert(i, text)
                    if self.index is not None and self.index >= i:
                        self.index += 1
                elif op == "remove":
                    del self.combo[i]
                    if self.index == i:
                        self.index = -1
                    elif self.index is not None and self.index > i:
                        self.index -= 1
                else:
                    self.combo[i] = text
            else:
                if int(op) != len(self.combo):
                    raise Failure(f"combo entry {op} added to a list of {len(self.combo)}: {line}")
                self.combo.append(args)
        elif word == "index":
            self.index = int(rest.split()[0])
        elif word == "shown":
            self.shown = rest == "1"
        elif word == "title":
            self.title = rest

    def count(self):
        with self.lock:
            return len(self.lines)

    def since(self, mark):
        with self.lock:
            return list(self.lines[mark:])

    def has(self, pred, mark=0):
        return any(pred(l) for l in self.since(mark))

    def snapshot(self):
        with self.lock:
            return dict(self.cells), dict(self.captions), list(self.combo), self.index

    def tail(self, n=15):
        with self.lock:
            return "\n".join("    " + l for l in self.lines[-n:])


def entry_name(entry):
    """The kernel name at the head of a drop-down entry ("veth0: veth ...")."""
    return entry.split(":", 1)[0]


class Namespace:
    def __init__(self, session, tag):
        self.name = f"qm-e2e-{tag}-{os.getpid()}"
        self.session = session
        run(["ip", "netns", "add", self.name])
        session.cleanups.append(self.remove)
        # ip -n and ip netns exec make / a slave mount first, which fails where
        # / is no mount point (a chroot): nothing can be put inside.
        r = self.ip("link", "set", "lo", "up", check=False)
        if "--make-rslave" in r.stderr:
            raise Skip("ip cannot enter a network namespace here (is / a mount point?): " +
                       r.stderr.strip())
        if r.returncode != 0:
            raise Failure(f"ip -n {self.name} link set lo up failed: {r.stderr.strip()}")

    def ip(self, *args, check=True):
        return run(["ip", "-n", self.name, *args], check=check)

    def batch(self, commands):
        """Runs ip -force -batch; returns the number of commands that failed."""
        r = subprocess.run(["ip", "-n", self.name, "-force", "-batch", "-"], input=commands,
                           capture_output=True, text=True, timeout=30)
        return len(re.findall(r"Command failed", r.stderr))

    def links(self):
        """The kernel's interfaces in ascending index: [(index, name)]."""
        out = self.ip("-j", "link", "show").stdout
        return sorted((l["ifindex"], l["ifname"]) for l in json.loads(out))

    def exec_argv(self, argv):
        return ["ip", "netns", "exec", self.name, *argv]

    def remove(self):
        # Whatever still runs inside goes first; those are ours.
        r = run(["ip", "netns", "pids", self.name], check=False)
        for pid in r.stdout.split():
            try:
                os.kill(int(pid), signal.SIGKILL)
            except (ProcessLookupError, ValueError):
                pass
        run(["ip", "netns", "del", self.name], check=False)


class Display:
    """Xvfb, openbox and a tray host (tint2 or trayer)."""

    def __init__(self, session, host="tint2", screen="1024x768", resources=None,
                 title_points=None):
        """screen: the screen's size; resources: X resources (Xft.dpi: 192) that every
        client started after them reads; title_points: the size of openbox's title font
        in points, for a title bar taller than its theme's own."""
        self.session = session
        self.host = host
        r, w = os.pipe()
        # -noreset: without it the server resets whenever its last client leaves,
        # and a probe (xprop) that leaves while openbox connects drops openbox.
        self.xvfb = session.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", f"{screen}x24",
                                   "-nolisten", "tcp", "-noreset"], pass_fds=(w,))
        os.close(w)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            c = os.read(r, 1)
            if not c:
                break
            number += c
        os.close(r)
        if not number.strip():
            raise Failure("Xvfb gave no display number")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # the XEmbed tray, not StatusNotifier
        if resources:  # as xrdb would put them
            self.x("xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set",
                   "RESOURCE_MANAGER", resources)
        openbox = ["openbox", "--sm-disable"]
        if title_points:
            with open("/etc/xdg/openbox/rc.xml") as f:
                rc = f.read()
            rc = re.sub(r'(<font place="ActiveWindow">\s*<name>[^<]*</name>\s*<size>)\d+',
                        rf"\g<1>{title_points}", rc)
            path = os.path.join(session.tmp("openbox"), "rc.xml")
            with open(path, "w") as f:
                f.write(rc)
            openbox += ["--config-file", path]
        session.spawn(openbox, env=self.env)
        if host == "tint2":
            session.spawn(["tint2", "-c", self._tint2_config(session)], env=self.env)
        elif host == "trayer":
            session.spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                           "--width", "96", "--heighttype", "pixel", "--height", "32",
                           "--transparent", "false", "--tint", "0x404040", "--expand", "false",
                           "--SetDockType", "true"], env=self.env)
        if not host:  # the test brings its own panel
            try:
                wait_for(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                       check=False).stdout, 60, "openbox running")
            except Failure as e:
                raise Failure(f"{e} on {self.name}\n  openbox: {session.output('openbox')}")
            log(f"display {self.name} with openbox")
            return
        try:
            # Generous: on a machine busy with other suites a panel may take long to start.
            wait_for(lambda: self.tray_manager(), 60, f"{host}'s notification area on {self.name}")
        except Failure as e:
            raise Failure(f"{e}\n  openbox: {session.output('openbox')}\n"
                          f"  {host}: {session.output(host)}")
        log(f"display {self.name} with openbox and {host}")

    @staticmethod
    def _tint2_config(session):
        """tint2's own default panel with its task list and notification area only: no
        launcher, which would read the applications and icon themes of this machine's
        home folder, and no clock."""
        path = os.path.join(session.tmp("tint2"), "tint2rc")
        with open("/etc/xdg/tint2/tint2rc") as f:
            lines = [l for l in f if not l.startswith("launcher_item_app")]
        lines = ["panel_items = TS\n" if l.startswith("panel_items") else l for l in lines]
        with open(path, "w") as f:
            f.writelines(lines)
        return path

    def x(self, *argv, check=True):
        return run(list(argv), check=check, env=self.env)

    def tray_manager(self):
        r = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        if "window id" not in r.stdout:
            return False
        r = self.x("xwininfo", "-root", "-tree", check=False)
        return self.host in r.stdout

    WINDOW_LINE = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((.*)\)\s+'
                             r'(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)')

    def windows(self):
        """Every window: id, name, class, size, absolute place, depth, top-level frame."""
        out = self.x("xwininfo", "-root", "-tree", check=False).stdout
        result, stack = [], []
        for line in out.splitlines():
            m = self.WINDOW_LINE.match(line)
            if not m:
                continue
            depth = (len(m.group(1)) - 5) // 3 + 1
            w = {"id": m.group(2), "name": m.group(3) or "", "class": m.group(4),
                 "w": int(m.group(5)), "h": int(m.group(6)), "x": int(m.group(9)),
                 "y": int(m.group(10)), "depth": depth}
            del stack[depth - 1:]
            stack.append(w)
            w["top"] = stack[0]
            result.append(w)
        return result

    def viewable(self, wid):
        r = self.x("xwininfo", "-id", wid, check=False)
        return "IsViewable" in r.stdout

    def client_list(self):
        out = self.x("xprop", "-root", "_NET_CLIENT_LIST", check=False).stdout
        return [int(h, 16) for h in re.findall(r"0x[0-9a-f]+", out)]

    def window(self, title):
        for w in self.windows():
            if w["name"] == title and f'"{APP_CLASS}"' in w["class"]:
                return w
        return None

    def tray_icon(self):
        """Our icon's window, embedded somewhere below the tray host; it is named after
        the tip, for trays that show the name as the icon's tooltip."""
        for w in self.windows():
            if (TIP_NAME.fullmatch(w["name"]) and f'"{APP_CLASS}"' in w["class"]
                    and w["depth"] >= 2 and 1 < w["w"] <= 64 and self.viewable(w["id"])):
                return w
        return None

    def popup_menu(self):
        for w in self.windows():
            if (w["depth"] == 1 and f'"{APP_CLASS}"' in w["class"]
                    and not w["name"].endswith(WINDOW_TITLE)
                    and w["w"] > 20 and w["h"] > 20 and self.viewable(w["id"])):
                return w
        return None

    def wm_state(self, wid):
        """"Normal", "Iconic" or None (withdrawn) as the window manager keeps WM_STATE."""
        out = self.x("xprop", "-id", wid, "WM_STATE", check=False).stdout
        m = re.search(r"window state: (\w+)", out)
        return m.group(1) if m else None

    def click(self, x, y, button=1):
        self.x("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def click_in(self, wid, x, y, button=1):
        self.x("xdotool", "mousemove", "--window", wid, str(x), str(y), "click", str(button))

    def key(self, *keys):
        self.x("xdotool", "key", *keys)

    def click_twips(self, window, left, top, width, height):
        """Clicks the middle of a control placed in twips in the window's client area."""
        tpp = CLIENT_WIDTH_TWIPS / window["w"]
        self.click_in(window["id"], round((left + width / 2) / tpp), round((top + height / 2) / tpp))

    def screenshot(self, path, box=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        argv = ["import", "-window", "root"]
        if box:
            x, y, w, h = box
            x, y = max(0, x), max(0, y)
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.x(*argv, path)
        log(f"screenshot {path}")


class TracedProcess:
    """A started program whose standard error is its trace, read as it comes."""

    def _follow(self, proc, log_file):
        self.proc = proc
        self.log = log_file
        self.trace = Trace()
        self.errors = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _seen(self, line):
        """Each line as it is read, before the trace takes it."""

    def _read(self):
        for raw in self.proc.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if self.log:
                self.log.write(line + "\n")
                self.log.flush()
            self._seen(line)
            if line.startswith("quillmere:"):
                self.errors.append(line)
            try:
                self.trace.feed(line)
            except Failure as e:
                self.errors.append(str(e))

    def expect(self, cond, timeout, what):
        """wait_for, but a program that ended fails at once, with its last words."""
        def alive_cond():
            v = cond()
            if not v and self.proc.poll() is not None:
                self.reader.join(2)
                raise Failure(f"the program ended with {self.proc.returncode} before {what}"
                              f"\n{self.trace.tail()}")
            return v
        return wait_for(alive_cond, timeout, what)


class Program(TracedProcess):
    """The program in a namespace, its trace read as it comes."""

    def __init__(self, session, ns, argv, display, extra_env=None, log_path=None, config=None):
        # A settings folder of the session's own (config: one the test keeps
        # across restarts; or the desktop's that the test made), never the
        # one of the user who runs the tests.
        made = display.env.get("XDG_CONFIG_HOME")
        if made == os.environ.get("XDG_CONFIG_HOME"):
            made = None
        env = dict(display.env, QUILLMERE_TRACE="1", QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=session.tmp("runtime"),
                   XDG_CONFIG_HOME=config or made or session.tmp("config"))
        os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
        # A preload that is no sanitizer runtime comes before it; let it.
        asan = env.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
        # Given to the program alone: ip netns exec itself must not be preloaded.
        inner = ["env", *(f"{k}={v}" for k, v in (extra_env or {}).items())]
        if log_path:
            os.makedirs(os.path.dirname(log_path), exist_ok=True)
        proc = subprocess.Popen(ns.exec_argv(inner + list(argv)), env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                start_new_session=True)
        self._follow(proc, open(log_path, "w") if log_path else None)
        session.cleanups.append(self.kill)
        log(f"started {argv[0]} (pid {self.proc.pid}) in {ns.name}")

    def running(self):
        return self.proc.poll() is None

    def rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def wait_exit(self, timeout):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still runs {timeout:g} s after it was told to end")
        self.reader.join(5)
        return code

    def exit_cleanly(self, display, window):
        """No error escaped a handler; "E&xit" ends the program with code 0."""
        if self.errors:
            raise Failure("errors escaped a handler: " + "; ".join(self.errors[:5]))
        display.click_twips(window, *EXIT_BUTTON)
        code = self.wait_exit(10)
        if code != 0:
            raise Failure(f"the program ended with {code} after E&xit")

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()

    def refreshes_after(self, mark, n, timeout, what="refreshes"):
        """Waits for n more refreshes that reached the totals (lblRecv written)."""
        wait_for(lambda: sum(l.startswith("caption lblRecv") for l in self.trace.since(mark)) >= n,
                 timeout, f"{n} {what} after trace line {mark}")


class Session:
    def __init__(self, name):
        self.name = name
        self.cleanups = []
        self.procs = []
        self.tmpdir = tempfile.mkdtemp(prefix=f"qm-e2e-{name}-")
        self.cleanups.append(lambda: shutil.rmtree(self.tmpdir, ignore_errors=True))

    def tmp(self, sub):
        p = os.path.join(self.tmpdir, sub)
        os.makedirs(p, exist_ok=True)
        return p

    def spawn(self, argv, env=None, pass_fds=(), name=None):
        """name: of the log that output() reads; the program's own name unless given."""
        name = name or os.path.basename(argv[0])
        out = open(os.path.join(self.tmpdir, name + ".log"), "w")
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                             pass_fds=pass_fds, start_new_session=True)
        out.close()
        self.procs.append(p)
        return p

    def output(self, tool):
        """What a helper started by spawn printed, for failure messages."""
        try:
            with open(os.path.join(self.tmpdir, tool + ".log")) as f:
                return f.read()[-1500:]
        except OSError:
            return ""

    def close(self):
        for f in reversed(self.cleanups):
            try:
                f()
            except Exception as e:  # cleanup goes on
                log(f"cleanup: {e}")
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                    p.wait(3)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(p.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    p.wait()


def main(name, body):
    """Runs body(session); exit 0 on success, 1 on failure, SKIP when it cannot run."""

    def on_term(signum, frame):
        raise Failure(f"stopped by signal {signum}")

    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)
    session = Session(name)
    try:
        body(session)
        log("passed")
        return 0
    except Skip as e:
        print(f"SKIPPED: {e}", flush=True)
        return SKIP
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        return 1
    finally:
        session.close()
