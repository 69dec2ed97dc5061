#!/usr/bin/env python3
"""A kernel that refuses the interface table, as the refusal shim plays it.

--case socket: no netlink socket at start-up, then they are allowed: one
message box, an empty list and the title saying so meanwhile, and the
namespace's interfaces once it is lifted.
--case enobufs-at-start: every receive answers ENOBUFS for the first 2 s: no
box, the title says so, then the list fills and the title is the design's.
--case enobufs-always: the same for good: no box, the window answers the user
and ends on E&xit.
--case enobufs-while-running, eperm-while-running: with an interface chosen,
every receive answers ENOBUFS, or every call EPERM half the time, for a few
seconds: no box, the window answers the user, the choice and the rows stay,
the title says so while reads fail and is the design's once they work."""

import argparse
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (FAILING_TITLE, WINDOW_TITLE, Display, Failure, Namespace,  # noqa: E402
                     Program, entry_name, log, main, require, wait_for)

BOX_TITLE = "Quillmere"
# "&Select Interface"'s list and "&Hide" in the design, in twips: left, top, width, height.
COMBO = (240, 360, 4695, 315)
HIDE_BUTTON = (5160, 240, 1215, 375)

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--deny", required=True, help="the preload library that refuses netlink")
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
parser.add_argument("--host", default=os.environ.get("QM_TRAY_HOST", "tint2"))
parser.add_argument("--case", default="socket",
                    choices=["socket", "enobufs-at-start", "enobufs-always", "enobufs-while-running",
                             "eperm-while-running"])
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


def shoot(display, title, name):
    """The window with its frame and title bar."""
    time.sleep(0.3)
    w = wait_for(lambda: display.window(title), 5, f'a window titled "{title}"')
    frame = w.get("top") or w
    display.screenshot(os.path.join(args.screenshots, name),
                       (frame["x"], frame["y"], frame["w"], frame["h"]))


def design_title(display, trace):
    """The design's title again, in the trace and on the window."""
    wait_for(lambda: trace.title == WINDOW_TITLE, 5, f'the title back to "{WINDOW_TITLE}"')
    wait_for(lambda: display.window(WINDOW_TITLE), 5, f'a window titled "{WINDOW_TITLE}"')


def start(session, tag, trace_name, refusal):
    """The program on a namespace with a veth pair, netlink refused as the
    shim's variables say, and the message boxes watched."""
    require(["Xvfb", "openbox", args.host, "xdotool", "xwininfo", "xprop", "import"])
    ns = Namespace(session, tag)
    ns.ip("link", "add", "qe-x", "type", "veth", "peer", "name", "qe-y")
    display = Display(session, args.host)
    program = Program(session, ns, [args.program], display,
                      extra_env={"LD_PRELOAD": args.deny, **refusal},
                      log_path=os.path.join(args.logs, f"e2e-refusing-{trace_name}.trace"))
    watch = BoxWatch(display)
    session.cleanups.append(watch.close)
    return ns, display, program, program.trace, watch


def hide_and_restore(display, window, trace):
    """While reads fail, "&Hide" hides the window and the icon brings it back."""
    mark = trace.count()
    display.click_twips(window, *HIDE_BUTTON)
    wait_for(lambda: trace.has(lambda l: l == "shown 0", mark), 5,
             "the window hidden by &Hide while reads fail\n" + trace.tail())
    icon = wait_for(display.tray_icon, 10, "our icon in the notification area")
    display.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2, 1)
    wait_for(lambda: display.viewable(window["id"]), 5,
             "the window back from the tray while reads fail\n" + trace.tail())


def ends_without_a_box(display, program, watch, tag):
    """The design's window after a refusal that passed: no box, E&xit ends it."""
    shoot(display, WINDOW_TITLE, f"e2e-refused-{tag}-over.png")
    if watch.seen:
        raise Failure(f"{len(watch.seen)} message boxes shown for a passing refusal")
    program.exit_cleanly(display, display.window(WINDOW_TITLE))


def socket_refused(session):
    gate = os.path.join(session.tmp("gate"), "refuse")
    open(gate, "w").close()
    ns, display, program, trace, watch = start(session, "refuse", "kernel",
                                               {"QM_DENY_NETLINK_WHILE": gate})

    box = program.expect(watch.open_box, 20, f'a message box titled "{BOX_TITLE}"\n' + trace.tail())
    time.sleep(0.3)
    frame = (watch.open_box() or box)["top"]  # framed by now
    display.screenshot(os.path.join(args.screenshots, "e2e-message-box.png"),
                       (frame["x"], frame["y"], frame["w"], frame["h"]))
    log(f"message box {box['id']} {box['w']}x{box['h']}")
    display.x("xdotool", "windowactivate", "--sync", box["id"], check=False)
    display.key("Return")
    wait_for(lambda: not display.viewable(box["id"]), 5, "the message box gone after Return")

    window = program.expect(lambda: display.window(FAILING_TITLE), 10,
                            f'the window "{FAILING_TITLE}" after the message box\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 5, "the window viewable")
    # Refused for ten more ticks (which write nothing): still running, list
    # empty, no second box.
    time.sleep(2.0)
    if not program.running():
        raise Failure(f"the program ended while refused, with {program.proc.returncode}")
    _, _, combo, _ = trace.snapshot()
    if combo:
        raise Failure(f"the list has entries while the kernel refuses: {combo}")
    shoot(display, FAILING_TITLE, "e2e-refused-socket.png")
    log("refused: window shown, list empty, title says so, still running")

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
    design_title(display, trace)

    if len(watch.seen) != 1:
        raise Failure(f"{len(watch.seen)} message boxes shown, wanted one: {sorted(watch.seen)}")
    program.exit_cleanly(display, window)
    log("one message box; E&xit: exit code 0")


def enobufs_at_start(session, refusal, tag):
    ns, display, program, trace, watch = start(session, tag, tag, {"QM_NETLINK_REFUSE": refusal})

    window = program.expect(lambda: display.window(FAILING_TITLE), 20,
                            f'the window "{FAILING_TITLE}"\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 5, "the window viewable")
    if trace.snapshot()[2]:
        raise Failure(f"the list has entries while no read worked: {trace.snapshot()[2]}")
    shoot(display, FAILING_TITLE, f"e2e-refused-{tag}.png")
    log("refused: window shown without a box, list empty, title says so")

    if refusal == "enobufs":
        # Refused for good: the window still answers, and ends on E&xit.
        hide_and_restore(display, window, trace)
        time.sleep(2.0)
        if trace.snapshot()[2] or trace.title != FAILING_TITLE or watch.seen:
            raise Failure(f"refused for good: list {trace.snapshot()[2]}, title "
                          f'"{trace.title}", {len(watch.seen)} boxes')
        program.exit_cleanly(display, window)
        log("refused for good: no box, list empty, the window answers; E&xit: exit code 0")
        return

    kernel = [n for _, n in ns.links()]
    wait_for(lambda: [entry_name(e) for e in trace.snapshot()[2]] == kernel, 10,
             f"the list filled with {kernel} once reads work; it shows "
             f"{trace.snapshot()[2]}\n" + trace.tail())
    design_title(display, trace)
    program.refreshes_after(trace.count(), 5, 10)
    cells, _, _, index = trace.snapshot()
    if cells.get(1) != kernel[0] or index != 0:
        raise Failure(f'cell 1 shows "{cells.get(1)}" at entry {index}, wanted "{kernel[0]}" at 0')
    ends_without_a_box(display, program, watch, tag)
    log("no box; list filled; E&xit: exit code 0")


def refused_while_running(session, refusal, tag):
    gate = os.path.join(session.tmp("gate"), "refuse")
    ns, display, program, trace, watch = start(
        session, tag, tag, {"QM_NETLINK_REFUSE": refusal, "QM_DENY_NETLINK_WHILE": gate})
    window = program.expect(lambda: display.window(WINDOW_TITLE), 20,
                            f'the window "{WINDOW_TITLE}"\n' + trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 5, "the window viewable")
    program.refreshes_after(trace.count(), 3, 10)

    # The user chooses the second interface.
    kernel = [n for _, n in ns.links()]
    target = kernel[1]
    mark = trace.count()
    display.click_twips(window, *COMBO)
    time.sleep(0.4)
    display.x("xdotool", "type", "--delay", "30", f"{target}:")
    time.sleep(0.3)
    display.key("Return")
    wait_for(lambda: trace.has(lambda l: l.endswith(" chosen"), mark), 5, f"{target} chosen")
    program.refreshes_after(trace.count(), 2, 5)
    cells, _, entries, index = trace.snapshot()
    if index != 1 or cells.get(1) != target:
        raise Failure(f'cell 1 shows "{cells.get(1)}" at entry {index}, wanted "{target}" at 1')

    def still_chosen():
        cells, _, now_entries, index = trace.snapshot()
        if now_entries != entries or index != 1 or cells.get(1) != target:
            raise Failure(f"after the refusal the list is {now_entries} at {index}, cell 1 "
                          f'"{cells.get(1)}"; wanted {entries} at 1, "{target}"')

    mark = trace.count()
    open(gate, "w").close()
    wait_for(lambda: trace.title == FAILING_TITLE, 5,
             f'the title "{FAILING_TITLE}" once reads fail\n' + trace.tail())
    shoot(display, FAILING_TITLE, f"e2e-refused-{tag}.png")
    # The window answers while refused.
    hide_and_restore(display, window, trace)
    time.sleep(2.0)
    if not program.running():
        raise Failure(f"the program ended while refused, with {program.proc.returncode}")
    # Whatever read got through, the list and the choice stayed, and the rows
    # still show the interface chosen.
    changed = [l for l in trace.since(mark)
               if l.startswith("combo") or (l.startswith("index") and "chosen" not in l)
               or (l.startswith("cell 1 ") and l != f"cell 1 {target}")]
    if changed:
        raise Failure(f"the list or the choice changed while refused: {changed[:5]}")
    still_chosen()
    flips = sum(l.startswith("title ") for l in trace.since(mark))
    log(f"refused ({refusal}): title says so, {flips} title changes, the window answers, "
        "list and choice kept")

    os.unlink(gate)
    design_title(display, trace)
    program.refreshes_after(trace.count(), 5, 10)
    still_chosen()
    ends_without_a_box(display, program, watch, tag)
    log("lifted: design title, same choice; E&xit: exit code 0")


def body(session):
    if args.case == "socket":
        socket_refused(session)
    elif args.case == "enobufs-at-start":
        enobufs_at_start(session, "enobufs:2", "nobufs-start")
    elif args.case == "enobufs-always":
        enobufs_at_start(session, "enobufs", "nobufs-always")
    elif args.case == "enobufs-while-running":
        refused_while_running(session, "enobufs", "nobufs-run")
    else:
        refused_while_running(session, "eperm:50", "eperm-run")


sys.exit(main("refusing-kernel", body))
