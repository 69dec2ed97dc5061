#!/usr/bin/env python3
"""The measurements bench/run takes, each over several interleaved samples.
  measure.py cpu PID [WINDOWS [SECONDS]]   CPU % of PID (all its threads) and its
                                           VmRSS in MiB: median of WINDOWS windows
  measure.py together FILE LINKS PHASE WINDOWS SECONDS NAME=PID...
                                           CPU % of every PID in the same windows
                                           (so each window pairs them all), and
                                           the last VmRSS: one JSON line to FILE
  measure.py turns FILE LINKS PHASE ROUNDS SECONDS NAME=PID... [--rss NAME=PID...]
                                           CPU % of each PID in turns, the others
                                           stopped meanwhile: one JSON line to FILE
  measure.py report FILE                   the running table and its ratios
  measure.py runs N -- COMMAND...          CPU ms (user + system) of one run of
                                           COMMAND, output discarded: median of N
  measure.py pairs N -- A... --vs B...     CPU ms of A and of B run in turns, and
                                           A / B pair by pair: medians and spread
  measure.py traffic SECONDS               UDP datagrams to 127.0.0.1, 50 a second
  measure.py floor                         reads /proc/net/dev 5 times a second"""

import json
import os
import resource
import signal
import socket
import statistics
import subprocess
import sys
import time


def task_cpu_ns(pid):
    """Time on a CPU of every thread of pid, from the scheduler's own count."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def spread(values, digits=3):
    """median [min-max], the form every figure of bench/run takes."""
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} "
            f"[{min(values):.{digits}f}-{max(values):.{digits}f}]")


def cpu(pid, windows=5, seconds=2.0):
    samples = []
    for _ in range(windows):
        c0, t0 = task_cpu_ns(pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = task_cpu_ns(pid), time.monotonic()
        samples.append((c1 - c0) / 1e9 / (t1 - t0) * 100)
    print(f"{statistics.median(samples):.3f} {rss_mib(pid):.1f}")


def together(path, links, phase, windows, seconds, named):
    """Every program measured in the same windows, running side by side."""
    pids = dict(item.split("=", 1) for item in named)
    samples = {name: [] for name in pids}
    for _ in range(windows):
        c0 = {name: task_cpu_ns(pid) for name, pid in pids.items()}
        t0 = time.monotonic()
        time.sleep(seconds)
        c1 = {name: task_cpu_ns(pid) for name, pid in pids.items()}
        t1 = time.monotonic()
        for name in pids:
            samples[name].append((c1[name] - c0[name]) / 1e9 / (t1 - t0) * 100)
    write_run(path, links, phase, samples, pids)


def turns(path, links, phase, rounds, seconds, named):
    """Each program alone in its turn while the others are stopped (SIGSTOP),
    round after round, so that they cannot slow each other down and the
    machine's drift falls on all alike; a program is let settle after it is
    continued before its window opens. NAME=PID entries after "--rss" are
    only read for their resident size."""
    cut = named.index("--rss") if "--rss" in named else len(named)
    pids = dict(item.split("=", 1) for item in named[:cut])
    extra = dict(item.split("=", 1) for item in named[cut + 1:])
    samples = {name: [] for name in pids}
    for pid in pids.values():
        os.kill(int(pid), signal.SIGSTOP)
    try:
        for r in range(rounds):
            order = list(pids) if r % 2 == 0 else list(reversed(pids))
            for name in order:
                pid = int(pids[name])
                os.kill(pid, signal.SIGCONT)
                time.sleep(SETTLE)
                c0, t0 = task_cpu_ns(pid), time.monotonic()
                time.sleep(seconds)
                c1, t1 = task_cpu_ns(pid), time.monotonic()
                os.kill(pid, signal.SIGSTOP)
                samples[name].append((c1 - c0) / 1e9 / (t1 - t0) * 100)
    finally:
        for pid in pids.values():
            os.kill(int(pid), signal.SIGCONT)
    write_run(path, links, phase, samples, {**pids, **extra})


# After SIGCONT: the timer that fell due while stopped fires at once.
SETTLE = float(os.environ.get("QM_BENCH_SETTLE", "0.4"))


def write_run(path, links, phase, samples, pids):
    rss = {name: rss_mib(pid) for name, pid in pids.items()}
    load = open("/proc/loadavg").read().split()[0]
    with open(path, "a") as f:
        f.write(json.dumps({"links": links, "phase": phase, "cpu": samples, "rss": rss,
                            "load": load}) + "\n")


def pair_ratios(a, b):
    return [x / y for x, y in zip(a, b) if y > 0]


# Each ratio of the running table: (label, phase and program of the
# numerator, of the denominator); a row is printed when both were measured.
RATIOS = [
    ("shown moving / nload", ("moving", "shown"), ("moving", "nload")),
    ("shown idle / nload idle", ("idle", "shown"), ("idle", "nload")),
    ("shown moving / floor", ("moving", "shown"), ("moving", "floor")),
    ("hidden moving / floor", ("moving", "hidden"), ("moving", "floor")),
    ("rates shown moving / nload", ("moving", "rates"), ("moving", "nload")),
    ("rates shown moving / floor", ("moving", "rates"), ("moving", "floor")),
]


def report(path):
    runs = [json.loads(line) for line in open(path)]
    by = {(r["links"], r["phase"]): r for r in runs}
    print("running programs: CPU % of a core, median [min-max] of the rounds")
    print(f"{'links':>6} {'phase':<7} {'program':<8} {'CPU %':>24} {'RSS MiB':>8} {'load':>6}")
    for r in runs:
        for name in r["rss"]:
            values = r["cpu"].get(name, [])
            print(f"{r['links']:>6} {r['phase']:<7} {name:<8} {spread(values):>24} "
                  f"{r['rss'][name]:8.1f} {r['load']:>6}")
    print("\nratios, round by round: median [min-max]")
    for label, (pa, na), (pb, nb) in RATIOS:
        for links in sorted({r["links"] for r in runs}, key=int):
            a, b = by.get((links, pa)), by.get((links, pb))
            if not a or not b or na not in a["cpu"] or nb not in b["cpu"]:
                continue
            values = pair_ratios(a["cpu"][na], b["cpu"][nb])
            print(f"{links:>6} {label:<32} {spread(values, 2)}")
    for r in runs:
        if "empty" in r["rss"] and "shown" in r["rss"]:
            print(f"{r['links']:>6} resident shown / empty Qt window ({r['phase']}): "
                  f"{r['rss']['shown']:.1f} / {r['rss']['empty']:.1f} MiB = "
                  f"{r['rss']['shown'] / r['rss']['empty']:.2f}")


def one_run(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000


def runs(n, command):
    print(f"{statistics.median([one_run(command) for _ in range(n)]):.2f}")


def pairs(n, commands):
    a, b = [], []
    for i in range(n):
        # Swap the order every pair, so neither always runs on a warmer cache.
        if i % 2:
            b.append(one_run(commands[1]))
            a.append(one_run(commands[0]))
        else:
            a.append(one_run(commands[0]))
            b.append(one_run(commands[1]))
    print(f"{spread(a, 1)}\t{spread(b, 1)}\t{spread(pair_ratios(a, b), 2)}")


def traffic(seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        s.sendto(b"q" * 200, ("127.0.0.1", 40997))
        time.sleep(0.02)


def floor():
    while True:
        with open("/proc/net/dev") as f:
            f.read()
        time.sleep(0.2)


def main(argv):
    what = argv[1]
    if what == "cpu":
        cpu(int(argv[2]), int(argv[3]) if len(argv) > 3 else 5,
            float(argv[4]) if len(argv) > 4 else 2.0)
    elif what == "together":
        together(argv[2], argv[3], argv[4], int(argv[5]), float(argv[6]), argv[7:])
    elif what == "turns":
        turns(argv[2], argv[3], argv[4], int(argv[5]), float(argv[6]), argv[7:])
    elif what == "report":
        report(argv[2])
    elif what == "runs":
        runs(int(argv[2]), [a for a in argv[3:] if a != "--"])
    elif what == "pairs":
        rest = [a for a in argv[3:] if a != "--"]
        cut = rest.index("--vs")
        pairs(int(argv[2]), (rest[:cut], rest[cut + 1:]))
    elif what == "traffic":
        traffic(float(argv[2]))
    elif what == "floor":
        floor()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
