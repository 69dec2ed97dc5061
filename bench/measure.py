#!/usr/bin/env python3
"""The measurements bench/run takes, each a median over several samples.
  measure.py cpu PID [WINDOWS [SECONDS]]   CPU % of PID (all its threads) and its
                                           VmRSS in MiB: median of WINDOWS windows
  measure.py runs N -- COMMAND...          CPU ms (user + system) of one run of
                                           COMMAND, output discarded: median of N
  measure.py traffic SECONDS               UDP datagrams to 127.0.0.1, 50 a second
  measure.py floor                         reads /proc/net/dev 5 times a second"""

import os
import resource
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


def cpu(pid, windows=5, seconds=2.0):
    samples = []
    for _ in range(windows):
        c0, t0 = task_cpu_ns(pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = task_cpu_ns(pid), time.monotonic()
        samples.append((c1 - c0) / 1e9 / (t1 - t0) * 100)
    print(f"{statistics.median(samples):.3f} {rss_mib(pid):.1f}")


def runs(n, command):
    samples = []
    for _ in range(n):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        samples.append((after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000)
    print(f"{statistics.median(samples):.2f}")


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
    elif what == "runs":
        runs(int(argv[2]), [a for a in argv[3:] if a != "--"])
    elif what == "traffic":
        traffic(float(argv[2]))
    elif what == "floor":
        floor()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
