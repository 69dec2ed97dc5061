#!/usr/bin/env python3
"""Start-up to a mapped window: the time from exec until the window manager
lists a new client window.
  startup.py [--times N] [--netns NS] -- COMMAND...
      the median of N starts
  startup.py [--times N] [--netns NS] -- COMMAND... --vs YARDSTICK...
      COMMAND and YARDSTICK started in turns (the order swapped every pair):
      both medians [min-max] and COMMAND / YARDSTICK pair by pair, tab-separated
Needs DISPLAY with a window manager that keeps _NET_CLIENT_LIST."""

import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--times", type=int, default=7)
parser.add_argument("--netns", default=None)
parser.add_argument("command", nargs=argparse.REMAINDER)
args = parser.parse_args()
words = [c for c in args.command if c != "--"]
commands = [words]
if "--vs" in words:
    cut = words.index("--vs")
    commands = [words[:cut], words[cut + 1:]]
if args.netns:
    commands = [["ip", "netns", "exec", args.netns] + c for c in commands]


def clients(line):
    return set(re.findall(r"0x[0-9a-f]+", line.split("#", 1)[-1]))


def one_start(command):
    spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], stdout=subprocess.PIPE,
                           text=True)
    before = clients(spy.stdout.readline())
    t0 = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    elapsed = None
    deadline = t0 + 30
    while time.monotonic() < deadline:
        line = spy.stdout.readline()
        if not line:
            break
        if clients(line) - before:
            elapsed = time.monotonic() - t0
            break
    os.killpg(proc.pid, signal.SIGTERM)
    proc.wait()
    spy.kill()
    spy.wait()
    # Let the window manager forget it before the next start.
    time.sleep(0.3)
    return elapsed


def spread(values, scale=1000.0, digits=1):
    values = [v * scale for v in values]
    return (f"{statistics.median(values):.{digits}f} "
            f"[{min(values):.{digits}f}-{max(values):.{digits}f}]")


if len(commands) == 1:
    times = [t for t in (one_start(commands[0]) for _ in range(args.times)) if t is not None]
    if not times:
        sys.exit("no window was mapped")
    print(f"{statistics.median(times) * 1000:.1f}")
    sys.exit(0)

a, b = [], []
for i in range(args.times):
    order = (1, 0) if i % 2 else (0, 1)
    got = {k: one_start(commands[k]) for k in order}
    if got[0] is None or got[1] is None:
        continue
    a.append(got[0])
    b.append(got[1])
if not a:
    sys.exit("no window was mapped")
print(f"{spread(a)}\t{spread(b)}\t{spread([x / y for x, y in zip(a, b)], 1.0, 2)}")
