#!/usr/bin/env python3
"""A user who picks interfaces from the open drop-down list of a container
host: a thousand links, and ten veth pairs a second coming and going ahead of
the ones picked. Every pick must land on the entry the user chose."""

import argparse
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program, log, main,  # noqa: E402
                     require, wait_for)

COMBO = (240, 360, 4695, 315)

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--links", type=int, default=1000)
parser.add_argument("--picks", type=int, default=16)
parser.add_argument("--logs", default=None, help="folder for the trace")
parser.add_argument("--host", default=os.environ.get("QM_TRAY_HOST", "tint2"))
parser.add_argument("--seed", type=int, default=None)
args = parser.parse_args()

# Churn pairs made first sit ahead of the picked ones in the table.
AHEAD = 40


def populate(ns, links):
    cmds = []
    for i in range(AHEAD // 2):
        cmds.append(f"link add qc{i} type veth peer name qd{i}")
    pairs = (links - 1 - AHEAD) // 2
    for i in range(pairs):
        cmds.append(f"link add qa{i} type veth peer name qb{i}")
    if (links - 1 - AHEAD) % 2:
        cmds.append("link add qe0 type bridge")
    if ns.batch("\n".join(cmds) + "\n"):
        raise Failure("the kernel refused some of the links")
    return [f"q{side}{i}" for i in range(pairs) for side in "ab"]


class Churn:
    """Ten veth pairs a second: the oldest churn pair goes, a new one comes,
    and now and then one ahead is renamed."""

    def __init__(self, ns, rng):
        self.ns = ns
        self.rng = rng
        self.pairs = [(f"qc{i}", f"qd{i}") for i in range(AHEAD // 2)]
        self.serial = 0
        self.ops = 0
        self.error = None
        self.stop = threading.Event()

    def run(self):
        try:
            while not self.stop.is_set():
                t0 = time.monotonic()
                old = self.pairs.pop(0)
                self.serial += 1
                new = (f"qn{self.serial}", f"qm{self.serial}")
                cmds = [f"link del {old[0]}", f"link add {new[0]} type veth peer name {new[1]}"]
                if self.rng.random() < 0.3 and self.pairs:
                    k = self.rng.randrange(len(self.pairs))
                    a, b = self.pairs[k]
                    self.pairs[k] = (f"qr{self.serial}", b)
                    cmds.append(f"link set {a} name qr{self.serial}")
                self.pairs.append(new)
                self.ns.batch("\n".join(cmds) + "\n")
                self.ops += len(cmds)
                self.stop.wait(max(0.0, 0.1 - (time.monotonic() - t0)))
        except Exception as e:  # the main loop reports it
            self.error = e


def body(session):
    require(["Xvfb", "openbox", args.host, "xdotool", "xwininfo", "xprop"])
    seed = args.seed if args.seed is not None else os.getpid()
    rng = random.Random(seed)
    ns = Namespace(session, "pick")
    targets = populate(ns, args.links)
    log(f"{len(ns.links())} links in {ns.name}; seed {seed}")
    display = Display(session, args.host)
    log_path = os.path.join(args.logs, "e2e-pick.trace") if args.logs else None
    program = Program(session, ns, [args.program], display, log_path=log_path)
    trace = program.trace
    window = program.expect(lambda: display.window(WINDOW_TITLE), 30,
                            f'a window "{WINDOW_TITLE}"\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 10, "the window viewable")
    program.refreshes_after(trace.count(), 3, 15)

    churn = Churn(ns, rng)
    worker = threading.Thread(target=churn.run, daemon=True)
    worker.start()
    right, wrong = 0, []
    try:
        for pick in range(args.picks):
            target = rng.choice(targets)
            display.click_twips(window, *COMBO)
            time.sleep(0.4)
            mark = trace.count()
            # Type-ahead in the open list, then Return.
            display.x("xdotool", "type", "--delay", "30", f"{target}:")
            time.sleep(0.3)
            display.key("Return")
            try:
                wait_for(lambda: any(l.endswith(" chosen") for l in trace.since(mark)), 5,
                         f"pick {pick + 1} of {target} reported")
                chosen = next(i for i, l in enumerate(trace.since(mark)) if l.endswith(" chosen"))
                program.refreshes_after(mark + chosen, 1, 5, "refresh after the pick")
            except Failure as e:
                wrong.append(f"{target}: {e}")
                display.key("Escape")
                continue
            cells, _, combo, index = trace.snapshot()
            shown = cells.get(1)
            if shown == target:
                right += 1
            else:
                wrong.append(f'{target}: cell 1 shows "{shown}", entry {index}')
            if not program.running():
                raise Failure(f"the program ended with {program.proc.returncode}\n{trace.tail()}")
            time.sleep(0.3)
    finally:
        churn.stop.set()
        worker.join(10)
    if churn.error:
        raise Failure(f"the churn itself failed: {churn.error}")
    log(f"{right} of {args.picks} picks right; {churn.ops} link operations")
    if wrong:
        raise Failure(f"{len(wrong)} picks went wrong: {wrong[:5]}")
    program.exit_cleanly(display, window)
    log("E&xit: exit code 0")


sys.exit(main("pick_under_churn", body))
