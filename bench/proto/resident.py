#!/usr/bin/env python3
"""Where two programs' resident sizes differ, mapping by mapping.

  resident.py [--rounds R] [--seconds S] [--netns NS] [--top N] [--json FILE]
              -- A... --vs B...

Each round starts A and B side by side (which one first alternates), lets
them run S seconds (default 60), reads /proc/PID/smaps of both and stops
them. It prints VmRSS, its file-backed and anonymous parts, median [min-max]
over the rounds and A / B pair by pair, then one row per mapped file (all its
segments summed) and per kind of anonymous mapping ([heap], [stack], thread
stacks and arenas as "[anon]"), median Rss and Anonymous KiB of A and of B,
sorted by the difference. DISPLAY and DBUS_SESSION_BUS_ADDRESS are the
caller's."""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def smaps(pid):
    """{mapping name: [Rss KiB, Anonymous KiB]} summed over its segments."""
    out, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if "-" in fields[0] and not fields[0].endswith(":"):
                path = fields[5] if len(fields) > 5 else ""
                if path.startswith("/"):
                    name = path
                elif path:
                    name = path
                else:
                    name = "[anon]"
                out.setdefault(name, [0, 0])
            elif fields[0] == "Rss:":
                out[name][0] += int(fields[1])
            elif fields[0] == "Anonymous:":
                out[name][1] += int(fields[1])
    return out


def status(pid):
    keys = ("VmRSS:", "RssAnon:", "RssFile:", "RssShmem:", "Threads:")
    got = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            k = line.split(":", 1)[0] + ":"
            if k in keys:
                got[k[:-1]] = int(line.split()[1])
    return got


def spread(values, digits=1):
    if not values:
        return "-"
    return (f"{statistics.median(values):.{digits}f} "
            f"[{min(values):.{digits}f}-{max(values):.{digits}f}]")


def start(command, netns):
    prefix = ["ip", "netns", "exec", netns] if netns else []
    return subprocess.Popen(prefix + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--netns", default="")
    p.add_argument("--top", type=int, default=40)
    p.add_argument("--json", default="")
    p.add_argument("rest", nargs=argparse.REMAINDER)
    args = p.parse_args()
    rest = args.rest[1:] if args.rest[:1] == ["--"] else args.rest
    cut = rest.index("--vs")
    commands = {"A": rest[:cut], "B": rest[cut + 1:]}

    rounds = []
    for r in range(args.rounds):
        order = ["A", "B"] if r % 2 == 0 else ["B", "A"]
        procs = {}
        for name in order:
            procs[name] = start(commands[name], args.netns)
            time.sleep(0.2)
        time.sleep(args.seconds)
        taken = {}
        for name, proc in procs.items():
            # With a namespace, the program is ip's exec'd child: the same pid.
            taken[name] = {"status": status(proc.pid), "smaps": smaps(proc.pid)}
        for proc in procs.values():
            proc.terminate()
        for proc in procs.values():
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        rounds.append(taken)
        a, b = taken["A"]["status"], taken["B"]["status"]
        print(f"round {r + 1}: A {a['VmRSS']} KiB (anon {a['RssAnon']}, {a['Threads']} threads), "
              f"B {b['VmRSS']} KiB (anon {b['RssAnon']}, {b['Threads']} threads), "
              f"load {open('/proc/loadavg').read().split()[0]}", file=sys.stderr)

    if args.json:
        with open(args.json, "w") as f:
            json.dump({"commands": commands, "rounds": rounds}, f)

    print(f"{'':12} {'A MiB':>20} {'B MiB':>20} {'A / B pair by pair':>22}")
    for key in ("VmRSS", "RssFile", "RssAnon"):
        av = [t["A"]["status"][key] / 1024 for t in rounds]
        bv = [t["B"]["status"][key] / 1024 for t in rounds]
        ratios = [x / y for x, y in zip(av, bv) if y > 0]
        print(f"{key:12} {spread(av):>20} {spread(bv):>20} {spread(ratios, 3):>22}")

    names = set()
    for t in rounds:
        names |= set(t["A"]["smaps"]) | set(t["B"]["smaps"])

    def med(side, name, i):
        return statistics.median(t[side]["smaps"].get(name, [0, 0])[i] for t in rounds)

    rows = []
    for name in names:
        ra, rb = med("A", name, 0), med("B", name, 0)
        aa, ab = med("A", name, 1), med("B", name, 1)
        rows.append((ra - rb, name, ra, rb, aa, ab))
    rows.sort(key=lambda row: -abs(row[0]))
    print(f"\nper mapping, median KiB of {len(rounds)} rounds, by the difference")
    print(f"{'A-B':>7} {'Rss A':>7} {'Rss B':>7} {'Anon A':>7} {'Anon B':>7}  mapping")
    shown = 0
    for diff, name, ra, rb, aa, ab in rows:
        if shown >= args.top:
            break
        print(f"{diff:7.0f} {ra:7.0f} {rb:7.0f} {aa:7.0f} {ab:7.0f}  {name}")
        shown += 1
    only = sorted(n for n in names if all(n not in t["B"]["smaps"] for t in rounds)
                  and n.startswith("/"))
    print(f"\nmapped by A only: {len(only)} files, {sum(med('A', n, 0) for n in only):.0f} KiB resident")
    for n in only:
        print(f"  {med('A', n, 0):6.0f}  {n}")


if __name__ == "__main__":
    main()
