#!/usr/bin/env python3
"""SIGTERM, SIGINT and SIGHUP end the program the way Exit does: the unload
runs once, the icon is deleted before the program goes (the item leaves the
host's bus, the docked icon leaves the XEmbed tray) and the exit code is 0."""

import argparse
import os
import signal
import subprocess
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program,  # noqa: E402
                     log, main, require, wait_for)

HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_host.py")

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--signal", required=True, choices=["TERM", "INT", "HUP"])
parser.add_argument("--tray", required=True, choices=["sni", "xembed"])
parser.add_argument("--logs", required=True, help="folder for the trace")
args = parser.parse_args()


def names_on(env):
    r = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                        "--object-path", "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.ListNames"], capture_output=True, text=True,
                       env=env, timeout=10)
    return r.stdout


def body(session):
    tools = ["Xvfb", "openbox", "xdotool", "xwininfo", "xprop"]
    tools += ["dbus-daemon", "gdbus"] if args.tray == "sni" else ["tint2"]
    require(tools)
    ns = Namespace(session, "signal")
    display = Display(session, "tint2" if args.tray == "xembed" else None)
    env = display.env
    if args.tray == "sni":
        if subprocess.run(["/usr/bin/python3", "-c", "import dbus, gi"],
                          capture_output=True).returncode != 0:
            raise Failure("Debian's python3 lacks python3-dbus or python3-gi (build.sh installs them)")
        sock = os.path.join(session.tmp("bus"), "socket")
        session.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                       f"--address=unix:path={sock}"], env=env, name="dbus-daemon")
        env = dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={sock}")
        wait_for(lambda: os.path.exists(sock), 10, "the session bus's socket")
        session.spawn(["/usr/bin/python3", HOST], env=env, name="sni_host")
        wait_for(lambda: "ready" in session.output("sni_host"), 10, "the fake host ready")
    program = Program(session, ns, [args.program], types.SimpleNamespace(env=env),
                      log_path=os.path.join(args.logs,
                                            f"e2e-signal-{args.signal}-{args.tray}.trace"))
    shown = "tray shown sni " if args.tray == "sni" else "tray shown xembed"
    line = program.expect(lambda: next((l for l in program.trace.since(0) if l.startswith(shown)),
                                       None), 20, "the icon on the tray")
    program.expect(lambda: display.window(WINDOW_TITLE), 20, "the window")
    if args.tray == "sni":
        item = line.split()[-1]
        wait_for(lambda: item in names_on(env), 5, f"{item} on the bus")
    else:
        program.expect(display.tray_icon, 10, "the icon docked in tint2")

    mark = program.trace.count()
    program.proc.send_signal(getattr(signal, "SIG" + args.signal))
    code = program.wait_exit(10)
    lines = program.trace.since(mark)
    log(f"SIG{args.signal}: exit code {code}, the trace after it: {lines[-4:]}")
    if code != 0:
        raise Failure(f"SIG{args.signal} ended the program with {code}, Exit with 0")
    if lines.count("unload") != 1:
        raise Failure(f"{lines.count('unload')} unloads after SIG{args.signal}: {lines}")
    if lines.count("tray delete") != 1 or lines.index("tray delete") > lines.index("unload"):
        raise Failure(f"the unload did not delete the tray icon once: {lines}")
    # The process is gone, so this holds in any case; the trace above says the
    # icon went through the unload and not with the process.
    if args.tray == "sni":
        wait_for(lambda: item not in names_on(env), 5, f"{item} gone from the bus")
    else:
        wait_for(lambda: display.tray_icon() is None, 5, "the icon gone from tint2")


if __name__ == "__main__":
    sys.exit(main(f"signal-{args.signal}-{args.tray}", body))
