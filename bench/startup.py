#!/usr/bin/env python3
"""Start-up to a mapped window: the time from exec until the window manager
lists a new client window, median of several starts.
  startup.py [--times N] [--netns NS] -- COMMAND...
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
command = [c for c in args.command if c != "--"]
if args.netns:
    command = ["ip", "netns", "exec", args.netns] + command


def clients(line):
    return set(re.findall(r"0x[0-9a-f]+", line.split("#", 1)[-1]))


def one_start():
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


times = [t for t in (one_start() for _ in range(args.times)) if t is not None]
if not times:
    sys.exit("no window was mapped")
print(f"{statistics.median(times) * 1000:.1f}")
