#!/usr/bin/env python3
"""Inclusive shares of the window's cost centres in a perf profile.
  shares.py PERF.DATA                  (runs perf script on it)
  shares.py PERF.DATA --callers RX [N]  where the samples in RX come from
  shares.py PERF.DATA --callees RX [N]  what the samples in RX spend it on
A sample counts for a centre when any frame of its stack matches; the first
matching child row of a centre is listed indented under it."""
import re
import subprocess
import sys

# (label, regex on a frame's symbol, depth for the printout)
CENTRES = [
    ("paint (paintAndFlush)", r"QWidgetRepaintManager::paintAndFlush", 0),
    ("  list view paintEvent", r"QTreeView::paintEvent|InterfaceList::paintEvent", 1),
    ("    cell painter", r"CellDelegate::paint|ListPainter|CellPainter", 2),
    ("      text shaping (HarfBuzz)", r"QTextEngine::shape|hb_shape", 3),
    ("      style drawControl", r"QStyle.*drawControl|QCommonStyle::drawControl", 3),
    ("    drawRow (cells included)", r"QTreeView::drawRow", 2),
    ("  labels paintEvent", r"QLabel::paintEvent|TotalsLabel::paintEvent", 1),
    ("  backing store flush to X", r"QXcbBackingStore::flush|QBackingStore::flush|flushBuffer", 1),
    ("tick (FormEvents::Tick)", r"FormEvents::Tick", 0),
    ("  cells (SetSubItem)", r"TreeRows::SetSubItem|SetSubItem", 1),
    ("    font fit (SetFittedText)", r"SetFittedText|FitCell", 2),
    ("  table read (CIpHelper)", r"CIpHelper::", 1),
    ("  totals/picture/tray (TrafficSummary)", r"TrafficSummary", 1),
    ("    tray Notify", r"NotificationArea::Notify", 2),
    ("    XEmbed NameWindow", r"NameWindow", 2),
    ("    tooltip/label text", r"SetValueCaption|QLabel::setText", 2),
    ("X event thread (QXcbEventQueue)", r"^thread:QXcbEventQueue$", 0),
    ("rtnl mutex wait (any netlink user holds it)", r"osq_lock|mutex_spin_on_owner", 0),
    ("tray hosts poll (XEmbedTrayPresent)", r"XEmbedTrayPresent", 0),
    ("X replies waited for (xcb_wait_for_reply)", r"xcb_wait_for_reply", 0),
    ("xcb_flush from our code", r"xcb_flush", 0),
    ("kernel: sendmsg", r"__sock_sendmsg|sock_write_iter", 0),
]


def main():
    script = subprocess.run(["perf", "script", "-i", sys.argv[1], "-F", "comm,tid,ip,sym"],
                            capture_output=True, text=True, check=True).stdout
    samples = []
    frames = []
    for line in script.splitlines():
        if not line.strip():
            if len(frames) > 1:
                samples.append(frames)
            frames = []
            continue
        if line.startswith((" ", "\t")):
            parts = line.strip().split(None, 1)
            frames.append(parts[1] if len(parts) > 1 else parts[0])
        else:
            # The thread's name, as a frame of its own for the centres.
            frames = ["thread:" + line.split()[0]] if line.split() else []
    if len(frames) > 1:
        samples.append(frames)
    total = len(samples)
    if len(sys.argv) > 3:
        return chains(samples, total, sys.argv[2], re.compile(sys.argv[3]),
                      int(sys.argv[4]) if len(sys.argv) > 4 else 3)
    compiled = [(label, re.compile(rx)) for label, rx, _ in CENTRES]
    print(f"{total} samples")
    for label, rx in compiled:
        n = sum(1 for s in samples if any(rx.search(f) for f in s))
        print(f"{label:<46} {100.0 * n / max(total, 1):6.1f} %")


def chains(samples, total, how, rx, depth):
    counts = {}
    for s in samples:
        hit = next((i for i, f in enumerate(s) if rx.search(f)), None)
        if hit is None:
            continue
        # perf lists the leaf first: callers are further down the list.
        part = s[hit + 1:hit + 1 + depth] if how == "--callers" else s[max(hit - depth, 0):hit][::-1]
        key = " <- ".join(short(f) for f in part) if how == "--callers" else " -> ".join(short(f) for f in part)
        counts[key] = counts.get(key, 0) + 1
    for key, n in sorted(counts.items(), key=lambda kv: -kv[1])[:25]:
        print(f"{100.0 * n / total:6.1f} %  {key}")


def short(frame):
    frame = re.sub(r"\+0x[0-9a-f]+$", "", frame)
    frame = re.sub(r"\(.*", "", frame)
    return frame[:70]


if __name__ == "__main__":
    main()
