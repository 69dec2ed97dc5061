#!/usr/bin/env python3
"""quillmere's command line as a user types it, on the real binary.

A table of argument lines with the exit status and the first lines each
stream must show; then the displays: an unreachable DISPLAY ends with one
clear line and status 1, and -display opens the named X display (an Xvfb of
the test's own) where DISPLAY is not set. With --wine, quillmere.exe: the
same answers, and Qt's options are unknown there.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--version", required=True, help="the project's version")
parser.add_argument("--wine", help="runs the Windows program")
args = parser.parse_args()

TRY = "Try 'quillmere --help' for more information."
# Neither display nor platform from the caller's session.
CLEAN = {k: v for k, v in os.environ.items()
         if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
# No session bus to autolaunch.
CLEAN["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"

# arguments, environment added, exit status, first lines of stdout, of stderr
COMMON = [
    (["--version"], {}, 0,
     [f"quillmere (Quillmere) {args.version}", "Copyright (C) 2026 The Quillmere developers"], []),
    (["--bogus"], {}, 2, [], ["quillmere: unrecognized option '--bogus'", TRY]),
    (["stray"], {}, 2, [], ["quillmere: extra operand 'stray'", TRY]),
    (["--version=2"], {}, 2, [], ["quillmere: option '--version' doesn't allow an argument", TRY]),
    (["--interface"], {}, 2, [], ["quillmere: option '--interface' requires an argument", TRY]),
    (["--rates=on"], {}, 2, [], ["quillmere: option '--rates' doesn't allow an argument", TRY]),
]
LINUX = [
    (["--help"], {}, 0,
     ["Usage: quillmere [-platform NAME] [-display DISPLAY]"], []),
    (["-display"], {}, 2, [], ["quillmere: option '-display' requires an argument", TRY]),
    # The answer comes before any display is looked for.
    (["--help"], {"DISPLAY": ":99999"}, 0, ["Usage: quillmere [-platform NAME] [-display DISPLAY]"],
     []),
    ([], {}, 1, [],
     ["quillmere: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"]),
    ([], {"DISPLAY": ":99999"}, 1, [],
     ["quillmere: no display to show the window on (cannot connect to the X display :99999)"]),
    (["-display", ":99999"], {}, 1, [],
     ["quillmere: no display to show the window on (cannot connect to the X display :99999)"]),
    ([], {"WAYLAND_DISPLAY": "qm-none-%d" % os.getpid(), "XDG_RUNTIME_DIR": tempfile.gettempdir()}, 1,
     [], ["quillmere: no display to show the window on (cannot connect to the Wayland display "
          "qm-none-%d; DISPLAY is not set)" % os.getpid()]),
]
WINDOWS = [
    (["--help"], {}, 0, ["Usage: quillmere [--help | --version]"], []),
    (["-platform", "offscreen"], {}, 2, [], ["quillmere: unrecognized option '-platform'", TRY]),
]
CASES = COMMON + (WINDOWS if args.wine else LINUX)
COMMAND = [args.wine, args.program] if args.wine else [args.program]
if args.wine:
    # qm-wine chooses the prefix and the fixture's display; an answer shown in
    # a message box by mistake fails at the timeout below. (Wine may take some
    # seconds to start a GUI program while its desktop process shuts down.)
    CLEAN = dict(os.environ)

failures = []
for argv, extra, status, out_lines, err_lines in CASES:
    line = " ".join(["quillmere"] + argv)
    env = dict(CLEAN, **extra)
    r = subprocess.run(COMMAND + argv, env=env, capture_output=True, text=True, timeout=60)
    out, err = r.stdout.splitlines(), r.stderr.splitlines()
    print(f"{extra} {line}: exit {r.returncode}, stdout {out[:2]}, stderr {err[:2]}")
    if r.returncode != status:
        failures.append(f"{line}: exit {r.returncode}, expected {status}")
    if out[:len(out_lines)] != out_lines or (not out_lines and out):
        failures.append(f"{line}: stdout {out[:3]}, expected {out_lines}")
    if err[:len(err_lines)] != err_lines or (not err_lines and err):
        failures.append(f"{line}: stderr {err[:3]}, expected {err_lines}")
    # One line and the hint, never Qt's abort.
    if status == 2 and len(err) != 2:
        failures.append(f"{line}: {len(err)} lines on stderr")


def display_argument():
    """-display :N without DISPLAY shows the window on Xvfb :N."""
    if shutil.which("Xvfb") is None:
        print("SKIP -display: no Xvfb (install xvfb)")
        return
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    program = None
    try:
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb gave no display number")
            number += chunk
        display = ":" + number.decode().strip()
        env = dict(CLEAN, QUILLMERE_TRACE="1")
        program = subprocess.Popen([args.program, "-display", display], env=env,
                                   stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        seen = []
        os.set_blocking(program.stderr.fileno(), False)
        buffer = ""
        while time.monotonic() < deadline and "shown 1" not in seen:
            if program.poll() is not None:
                break
            buffer += (program.stderr.read() or b"").decode(errors="replace")
            *done, buffer = buffer.split("\n")
            seen += done
            time.sleep(0.05)
        print(f"-display {display}: first trace lines {seen[:3]}")
        if "shown 1" not in seen:
            # What the program said last, a line without its end included.
            buffer += (program.stderr.read() or b"").decode(errors="replace")
            failures.append(f"-display {display}: no 'shown 1' within 20 s "
                            f"(exit {program.poll()}): {seen[-5:]} {buffer[-400:]!r}")
        else:
            # The window is on that display.
            r = subprocess.run(["xdotool", "search", "--name", "Network Interfaces Information"],
                               env=dict(CLEAN, DISPLAY=display), capture_output=True, text=True,
                               timeout=10) if shutil.which("xdotool") else None
            if r is not None and not re.match(r"\d+", r.stdout):
                failures.append(f"-display {display}: no window on it ({r.stdout!r})")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        xvfb.terminate()
        xvfb.wait()
        os.close(read)


if not args.wine:
    display_argument()
if failures:
    print("FAILED:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("all answers as expected")
