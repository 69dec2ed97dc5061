#!/usr/bin/env python3
"""A kernel that refuses netlink sockets, then stops refusing: one message box,
an empty list meanwhile, and the namespace's interfaces once it is lifted."""

import argparse
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (WINDOW_TITLE, Display, Failure, Namespace, Program, entry_name,  # noqa: E402
                     log, main, require, wait_for)

BOX_TITLE = "Quillmere"

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--deny", required=True, help="the preload library that refuses netlink")
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
parser.add_argument("--host", default=os.environ.get("QM_TRAY_HOST", "tint2"))
args = parser.parse_args()


class BoxWatch:
    """Every message box window that ever shows up, by id."""

    def __init__(self, display):
        self.display = display
        self.seen = {}
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._poll, daemon=True)
        self.thread.start()

    def _poll(self):
        while not self.stop.is_set():
            for w in self.display.windows():
                if w["name"] == BOX_TITLE and '"quillmere"' in w["class"]:
                    self.seen.setdefault(w["id"], w)
            time.sleep(0.1)

    def open_box(self):
        for w in self.display.windows():
            if w["name"] == BOX_TITLE and self.display.viewable(w["id"]):
                return w
        return None

    def close(self):
        self.stop.set()
        self.thread.join(5)


def body(session):
    require(["Xvfb", "openbox", args.host, "xdotool", "xwininfo", "xprop", "import"])
    ns = Namespace(session, "refuse")
    ns.ip("link", "add", "qe-x", "type", "veth", "peer", "name", "qe-y")
    gate = os.path.join(session.tmp("gate"), "refuse")
    open(gate, "w").close()

    display = Display(session, args.host)
    program = Program(session, ns, [args.program], display,
                      extra_env={"LD_PRELOAD": args.deny, "QM_DENY_NETLINK_WHILE": gate},
                      log_path=os.path.join(args.logs, "e2e-refusing-kernel.trace"))
    trace = program.trace
    watch = BoxWatch(display)
    session.cleanups.append(watch.close)

    box = program.expect(watch.open_box, 20, f'a message box titled "{BOX_TITLE}"\n' + trace.tail())
    time.sleep(0.3)
    frame = (watch.open_box() or box)["top"]  # framed by now
    display.screenshot(os.path.join(args.screenshots, "e2e-message-box.png"),
                       (frame["x"], frame["y"], frame["w"], frame["h"]))
    log(f"message box {box['id']} {box['w']}x{box['h']}")
    display.x("xdotool", "windowactivate", "--sync", box["id"], check=False)
    display.key("Return")
    wait_for(lambda: not display.viewable(box["id"]), 5, "the message box gone after Return")

    window = program.expect(lambda: display.window(WINDOW_TITLE), 10,
                      f'the window "{WINDOW_TITLE}" after the message box\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 5, "the window viewable")
    # Refused for ten more ticks (which write nothing): still running, list
    # empty, no second box.
    time.sleep(2.0)
    if not program.running():
        raise Failure(f"the program ended while refused, with {program.proc.returncode}")
    _, _, combo, _ = trace.snapshot()
    if combo:
        raise Failure(f"the list has entries while the kernel refuses: {combo}")
    log("refused: window shown, list empty, still running")

    os.unlink(gate)
    kernel = [n for _, n in ns.links()]
    wait_for(lambda: [entry_name(e) for e in trace.snapshot()[2]] == kernel, 10,
             f"the list filled with {kernel} once the refusal was lifted; it shows "
             f"{trace.snapshot()[2]}\n" + trace.tail())
    log(f"lifted: list {trace.snapshot()[2]}")
    program.refreshes_after(trace.count(), 5, 10)
    cells, _, _, _ = trace.snapshot()
    if cells.get(1) != kernel[0]:
        raise Failure(f'cell 1 shows "{cells.get(1)}", wanted the first interface "{kernel[0]}"')

    if len(watch.seen) != 1:
        raise Failure(f"{len(watch.seen)} message boxes shown, wanted one: {sorted(watch.seen)}")
    program.exit_cleanly(display, window)
    log("one message box; E&xit: exit code 0")


sys.exit(main("refusing-kernel", body))
