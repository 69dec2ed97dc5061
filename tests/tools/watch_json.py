#!/usr/bin/env python3
"""quillmere-iftable --watch and --json against the kernel, in a network
namespace with a veth pair: the watch's receive rate against a bounded sender
of about 1 MB/s, and the JSON lines' 64-bit counters against the kernel's own
(ip -s). Works for the Linux tool and, under Wine run inside the namespace,
for the .exe."""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import Failure, Namespace, Skip, log, main, paced_sender, require  # noqa: E402

COLUMNS = ["InterfaceName", "InterfaceIndex", "InterfaceType", "Speed", "AdapterAddress",
           "AdminStatus", "OperationalStatus", "LastChange", "OctetsReceived",
           "UnicastPacketsReceived", "MaximumTransmissionUnit", "NonunicastPacketsReceived",
           "DiscardedIncomingPackets", "IncomingErrors", "UnknownProtocolPackets", "OctetsSent",
           "UnicastPacketsSent", "NonunicastPacketsSent", "DiscardedOutgoingPackets",
           "OutgoingErrors", "OutputQueueLength", "InterfaceDescription"]

parser = argparse.ArgumentParser()
parser.add_argument("--tool", required=True)
parser.add_argument("--wine", help="run the tool (an .exe) under this wine, inside the namespace")
parser.add_argument("--wineserver")
parser.add_argument("--logs", required=True)
args = parser.parse_args()


def stats64(ns, link):
    out = ns.ip("-j", "-s", "link", "show", link).stdout
    s = json.loads(out)[0]["stats64"]
    return s["rx"]["bytes"], s["tx"]["bytes"]


def body(session):
    require(["ip"] + (["wine"] if args.wine else []))
    tag = "wjw" if args.wine else "wj"
    ns = Namespace(session, tag)
    peer = Namespace(session, tag + "peer")
    ns.ip("link", "add", "qw-a", "type", "veth", "peer", "name", "qw-b", "netns", peer.name)
    ns.ip("addr", "add", "10.215.0.1/24", "dev", "qw-a")
    ns.ip("link", "set", "qw-a", "up")
    peer.ip("addr", "add", "10.215.0.2/24", "dev", "qw-b")
    peer.ip("link", "set", "qw-b", "up")

    env = dict(os.environ, LC_ALL="C", TZ="UTC")
    tool = [args.tool]
    if args.wine:
        # A prefix of its own, booted inside the namespace, so that Wine's
        # own processes read the namespace's interfaces.
        env.update(WINEPREFIX=session.tmp("wineprefix"), WINEARCH="win64", WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        env.pop("DISPLAY", None)
        session.cleanups.append(lambda: subprocess.run(
            ns.exec_argv([args.wineserver or "wineserver", "-k"]), env=env, capture_output=True,
            timeout=30))
        started = time.monotonic()
        r = subprocess.run(ns.exec_argv([args.wine, "wineboot", "-i"]), env=env,
                           capture_output=True, text=True, timeout=180)
        if r.returncode != 0:
            raise Failure(f"wineboot failed: {r.stderr[-500:]}")
        log(f"wine prefix in {time.monotonic() - started:.1f} s")
        tool = [args.wine, args.tool]

    def run_tool(*extra, timeout=60):
        r = subprocess.run(ns.exec_argv(tool + list(extra)), env=env, capture_output=True,
                           text=True, timeout=timeout)
        if r.returncode != 0:
            raise Failure(f"{' '.join(extra)} ended with {r.returncode}: {r.stderr[-500:]}")
        return r.stdout

    # Some traffic first, so that the counters are not all 0.
    subprocess.run(peer.exec_argv(paced_sender("10.215.0.1", 0.3)), check=True,
                   capture_output=True, timeout=30)

    # --json: one object per interface and line, every column named, and the
    # kernel's 64-bit byte counters, which the 32-bit ones are the low half of.
    before = stats64(ns, "qw-a")
    out = run_tool("--json")
    after = stats64(ns, "qw-a")
    objects = [json.loads(line) for line in out.splitlines()]
    # The description starts with the kernel's name on both systems (Windows's
    # own names are device paths).
    names = [o["InterfaceDescription"].split(":")[0] for o in objects]
    if names != ["lo", "qw-a"]:
        raise Failure(f"--json gave interfaces {names}, wanted lo and qw-a:\n{out}")
    for o in objects:
        missing = [c for c in COLUMNS + ["OctetsReceived64", "OctetsSent64"] if c not in o]
        if missing or len(o) != len(COLUMNS) + 2:
            raise Failure(f"--json object of {o['InterfaceName']} lacks {missing}: {o}")
        if o["OctetsReceived"] != o["OctetsReceived64"] % 2**32:
            raise Failure(f"32-bit and 64-bit counters disagree: {o}")
    qw = objects[1]
    index = str(qw["InterfaceIndex"])
    if not before[0] <= qw["OctetsReceived64"] <= after[0] or qw["OctetsReceived64"] < 300_000:
        raise Failure(f"OctetsReceived64 {qw['OctetsReceived64']} not the kernel's ({before[0]} "
                      f"to {after[0]})")
    log(f"--json: qw-a OctetsReceived64 {qw['OctetsReceived64']}, kernel {before[0]}..{after[0]}")

    # --watch 1 --count 4 while about 1 MB/s comes in for 6 s.
    sent_before = stats64(peer, "qw-b")[1]
    sender = subprocess.Popen(peer.exec_argv(paced_sender("10.215.0.1", 6)),
                              stdout=subprocess.PIPE, text=True)
    time.sleep(0.5)
    watch = subprocess.Popen(ns.exec_argv(tool + ["--watch", "1", "--count", "4"]), env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    text, err = watch.communicate(timeout=60)
    seconds = float(sender.communicate(timeout=30)[0])
    sent = (stats64(peer, "qw-b")[1] - sent_before) / seconds
    if watch.returncode != 0:
        raise Failure(f"--watch ended with {watch.returncode}: {err}")
    lines = text.splitlines()
    if lines[0] != "InterfaceIndex\tInterfaceName\tReceiveBytesPerSecond\tSendBytesPerSecond":
        raise Failure(f"--watch header: {lines[0]!r}")
    rows = [l.split("\t") for l in lines[1:]]
    if len(rows) != 8:
        raise Failure(f"--watch 1 --count 4 gave {len(rows)} lines for 2 interfaces:\n{text}")
    rates = [int(r[2]) for r in rows if r[0] == index]
    log(f"sent {sent:.0f} B/s; --watch read {rates} B/s on qw-a")
    for rate in rates:
        if abs(rate - sent) > 0.10 * sent:
            raise Failure(f"--watch read {rate} B/s while {sent:.0f} B/s were sent:\n{text}")

    # --watch --json, ended by an interrupt instead of a count.
    watch = subprocess.Popen(ns.exec_argv(tool + ["--watch", "0.5", "--json"]), env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(3 if args.wine else 1.8)
    if args.wine:
        watch.kill()  # Wine gets no console interrupt from here
    else:
        watch.send_signal(2)
    text, err = watch.communicate(timeout=30)
    if not args.wine and watch.returncode != 0:
        raise Failure(f"--watch --json ended with {watch.returncode} on SIGINT: {err}")
    objects = [json.loads(l) for l in text.splitlines()]
    if len(objects) < 4 or any(set(o) < {"Seconds", "InterfaceIndex", "InterfaceName",
                                         "ReceiveBytesPerSecond", "SendBytesPerSecond",
                                         "OctetsReceived64"} for o in objects):
        raise Failure(f"--watch --json gave:\n{text}")
    log(f"--watch --json: {len(objects)} objects, the last {objects[-1]}")


sys.exit(main("watch-json-wine" if args.wine else "watch-json", body))
