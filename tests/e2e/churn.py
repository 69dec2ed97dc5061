#!/usr/bin/env python3
"""Interfaces that come, go, rename and change while the program runs, and a
user who keeps picking entries of the drop-down list meanwhile."""

import argparse
import json
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program, entry_name,  # noqa: E402
                     log, main, require, wait_for)

# The design's places, twips, in the window's client area.
COMBO = (240, 360, 4695, 315)

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--seconds", type=float, default=20)
parser.add_argument("--logs", default=None, help="folder for the trace")
parser.add_argument("--host", default=os.environ.get("QM_TRAY_HOST", "tint2"))
parser.add_argument("--seed", type=int, default=None)
args = parser.parse_args()


class Churn:
    """Batches of link changes chosen from the namespace's current links."""

    def __init__(self, ns, seed):
        self.ns = ns
        self.rng = random.Random(seed)
        self.serial = 0
        self.issued = 0
        self.failed = 0
        self.batches = 0
        self.error = None
        self.elapsed = 0.0

    def fresh(self, prefix):
        self.serial += 1
        return f"{prefix}{self.serial % 1000}"

    def state(self):
        out = self.ns.ip("-j", "-d", "link", "show").stdout
        links = [l for l in json.loads(out) if l["ifname"] != "lo"]
        kinds = {l["ifname"]: l.get("linkinfo", {}).get("info_kind", "") for l in links}
        return kinds

    def batch(self):
        kinds = self.state()
        names = list(kinds)
        bridges = [n for n, k in kinds.items() if k == "bridge"]
        veths = [n for n, k in kinds.items() if k == "veth"]
        r = self.rng
        cmds = []
        for _ in range(r.randint(8, 24)):
            op = r.random()
            if op < 0.15 and len(veths) < 12:
                a, b = self.fresh("qv"), self.fresh("qp")
                cmds.append(f"link add {a} type veth peer name {b}")
                veths += [a, b]
                names += [a, b]
            elif op < 0.22 and len(bridges) < 4:
                b = self.fresh("qb")
                cmds.append(f"link add {b} type bridge")
                bridges.append(b)
                names.append(b)
            elif op < 0.34 and names:
                n = r.choice(names)
                cmds.append(f"link del {n}")
            elif op < 0.48 and names:
                n = r.choice(names)
                # Renaming wants the link down.
                cmds.append(f"link set {n} down")
                cmds.append(f"link set {n} name {self.fresh('qr')}")
            elif op < 0.62 and names:
                cmds.append(f"link set {r.choice(names)} mtu {r.choice([576, 1280, 1400, 1500, 9000])}")
            elif op < 0.82 and names:
                cmds.append(f"link set {r.choice(names)} {r.choice(['up', 'down'])}")
            elif veths and bridges:
                v = r.choice(veths)
                cmds.append(f"link set {v} master {r.choice(bridges)}" if r.random() < 0.7
                            else f"link set {v} nomaster")
        self.issued += len(cmds)
        self.failed += self.ns.batch("\n".join(cmds) + "\n")
        self.batches += 1

    def run(self, seconds):
        """Back to back until the time is up; bounded by the clock, not by a count."""
        start = time.monotonic()
        try:
            while time.monotonic() - start < seconds:
                self.batch()
        except Exception as e:  # the main loop reports it
            self.error = e
        self.elapsed = time.monotonic() - start


def check_shown_name(line, trace):
    """At the end of each shown refresh: cell 1 names the selected entry's interface."""
    if not line.startswith("caption lblRecv") or 1 not in trace.cells:
        return
    i = trace.index
    if i is None or not (0 <= i < len(trace.combo)):
        trace.mismatches.append(f"selected index {i} outside a list of {len(trace.combo)}")
        return
    if entry_name(trace.combo[i]) != trace.cells[1]:
        trace.mismatches.append(f'cell 1 "{trace.cells[1]}" under entry {i} "{trace.combo[i]}"')


def body(session):
    require(["Xvfb", "openbox", args.host, "xdotool", "xwininfo", "xprop"])
    seed = args.seed if args.seed is not None else os.getpid()
    ns = Namespace(session, "churn")
    display = Display(session, args.host)
    log_path = os.path.join(args.logs, "e2e-churn.trace") if args.logs else None
    program = Program(session, ns, [args.program], display, log_path=log_path)
    trace = program.trace
    trace.mismatches = []
    trace.listeners.append(check_shown_name)

    window = program.expect(lambda: display.window(WINDOW_TITLE), 20,
                      f'a window "{WINDOW_TITLE}"\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 10, "the window viewable")
    program.refreshes_after(trace.count(), 3, 10)
    rss_start = program.rss_kib()
    log(f"churn for {args.seconds:g} s, seed {seed}; VmRSS at start {rss_start} kB")

    churn = Churn(ns, seed)
    worker = threading.Thread(target=churn.run, args=(args.seconds,), daemon=True)
    picks = 0
    start = time.monotonic()
    next_pick = start + 1.0
    next_look = start + 1.0
    next_report = start + 300  # soak runs only
    worker.start()
    while worker.is_alive():
        time.sleep(0.05)
        now = time.monotonic()
        if now >= next_pick:
            # Open the list and take the last entry or one near the top.
            display.click_twips(window, *COMBO)
            time.sleep(0.15)
            keys = ["End"] if picks % 2 == 0 else ["Home", "Down", "Down"]
            display.key(*keys, "Return")
            picks += 1
            next_pick = now + 0.8
        if now >= next_look:
            if not program.running():
                raise Failure(f"the program ended during the churn with {program.proc.returncode}"
                              f"\n{trace.tail()}")
            next_look = now + 1.0
            if now >= next_report:
                next_report = now + 300
                log(f"{now - start:.0f} s: {churn.issued} operations, VmRSS {program.rss_kib()} kB")
    worker.join()
    if churn.error:
        raise Failure(f"the churn itself failed: {churn.error}")
    elapsed = churn.elapsed
    log(f"churn: {churn.issued} operations in {churn.batches} batches over {elapsed:.1f} s "
        f"({churn.issued / elapsed:.0f}/s), {churn.failed} refused by the kernel; "
        f"{picks} picks in the list, "
        f"{sum(l.startswith('combo ') for l in trace.since(0))} entry changes")

    # Settle: the kernel's links, then more refreshes, then the list must match.
    display.key("Escape")
    time.sleep(0.3)
    kernel = [n for _, n in ns.links()]
    program.refreshes_after(trace.count(), 3, 10)
    _, _, combo, index = trace.snapshot()
    shown = [entry_name(e) for e in combo]
    if shown != kernel:
        raise Failure(f"the drop-down list ended as {shown}, the kernel has {kernel}")
    log(f"list ends equal to the kernel's {len(kernel)} interfaces: {kernel}")
    rss_end = program.rss_kib()
    log(f"VmRSS at start {rss_start} kB, at end {rss_end} kB")
    if not program.running():
        raise Failure("the program ended after the churn")
    if trace.mismatches:
        raise Failure(f"{len(trace.mismatches)} refreshes showed a name that is not the selected "
                      f"entry's, first: {trace.mismatches[:5]}")
    program.exit_cleanly(display, window)
    log("E&xit: exit code 0")


sys.exit(main("churn", body))
