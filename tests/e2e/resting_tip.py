#!/usr/bin/env python3
"""The tray icon's tooltip while the pointer rests on the icon and traffic
flows: what the tip shows after some seconds, read from the screen, against
the tips the program gave its tray (its trace). On an XEmbed tray (tint2,
trayer) the tooltip is the program's own; on a StatusNotifierItem host
(xfce4-panel, lxqt-panel) the host draws it from the item's ToolTip."""

import argparse
import os
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (APP_CLASS, WINDOW_TITLE, Display, Failure, Namespace, Program,  # noqa: E402
                     log, main, require, wait_for)
from desktop import (TIP, TRAFFIC, Bus, KdePanel, LxqtPanel, TipHistory,  # noqa: E402
                     XfcePanel, desktop_env, icon_box, read_text)

# cmdHide in the design, twips.
HIDE_BUTTON = (5160, 240, 1215, 375)
# How long the pointer rests on the icon with the tooltip open.
REST_S = 6
# The tip shown must have been the program's own at some moment this recently.
FRESH_S = 1.0
PANELS = {"xfce4-panel": XfcePanel, "lxqt-panel": LxqtPanel, "plasmashell": KdePanel}
XEMBED = ("tint2", "trayer")

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--tray", required=True, choices=sorted(PANELS) + list(XEMBED))
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
args = parser.parse_args()


def shot(name):
    return os.path.join(args.screenshots, f"resting-tip-{args.tray}-{name}.png")


class Desk:
    """The display, the tray and the program, its window hidden into the tray."""

    def __init__(self, session):
        tools = ["Xvfb", "openbox", args.tray, "xdotool", "xwininfo", "xprop", "import",
                 "convert", "tesseract"]
        if args.tray in PANELS:
            tools += ["dbus-daemon", "gdbus"]
        require(tools)
        self.session = session
        self.ns = Namespace(session, "tip")
        if args.tray in XEMBED:
            self.display = Display(session, args.tray)
            env = self.display.env
            self.panel = None
        else:
            self.display = Display(session, None)
            panel = PANELS[args.tray]
            self.bus = Bus(session, desktop_env(session, self.display.env),
                           activatable=panel.services)
            env = self.bus.env
            self.panel = panel(session, self.display, self.bus)
            self.panel.start()
        self.program = Program(session, self.ns, [args.program], types.SimpleNamespace(env=env),
                               log_path=os.path.join(args.logs, f"e2e-resting-tip-{args.tray}.trace"))
        self.tips = TipHistory(self.program.trace)
        w = self.program.expect(lambda: self.display.window(WINDOW_TITLE), 20,
                                f'a window "{WINDOW_TITLE}"\n' + self.program.trace.tail())
        wait_for(lambda: self.display.viewable(w["id"]), 10, "the window viewable")
        self.window = w

    def icon(self):
        """Where the tray shows our icon."""
        if self.panel is None:
            icon = wait_for(self.display.tray_icon, 10, f"our icon in {args.tray}")
            return {"x": icon["x"], "y": icon["y"], "w": icon["w"], "h": icon["h"]}

        def drawn():
            strip = self.panel.strip()
            return icon_box(self.display, strip, shot("icon")) if strip else None
        # Where the tooltip is, not how soon: plasmashell draws in software, slowly
        # on a loaded machine.
        return wait_for(drawn, 25, f"our icon drawn in {args.tray}", interval=0.2)

    def hide(self):
        self.display.click_twips(self.window, *HIDE_BUTTON)
        wait_for(lambda: not self.display.viewable(self.window["id"]), 5,
                 "the window hidden after &Hide")

    def traffic(self, seconds):
        self.session.spawn(self.ns.exec_argv([sys.executable, "-c",
                                              TRAFFIC.format(count=int(seconds * 10))]))
        wait_for(lambda: self.tips.changes_in(1.0) >= 3, 10,
                 "the tip changing several times a second under the traffic")

    def tooltip_window(self):
        """The tooltip on the screen: the host's, or on an XEmbed tray the program's own."""
        if self.panel is not None:
            return self.panel.tooltip_window()
        d = self.display
        for w in d.windows():
            if (w["depth"] == 1 and f'"{APP_CLASS}"' in w["class"] and w["w"] > 20
                    and w["h"] > 8 and d.viewable(w["id"])
                    and "_NET_WM_WINDOW_TYPE_TOOLTIP" in d.x("xprop", "-id", w["id"],
                                                             "_NET_WM_WINDOW_TYPE",
                                                             check=False).stdout):
                return w
        return None

    def read_tip(self, tip, name):
        """(time of the screenshot, the totals read, the text read)."""
        t = time.monotonic()
        text = read_text(self.display, shot(name), (tip["x"], tip["y"], tip["w"], tip["h"]))
        m = TIP.search(text.replace(" :", ":"))
        return t, ((int(m.group(1)), int(m.group(2))) if m else None), text

    def fresh_reading(self, name, tries=3, since=None):
        """A reading of the open tip whose totals were the program's own at some moment
        from since on (FRESH_S before the screenshot unless given), or the last reading
        that was not."""
        readings = []
        for attempt in range(tries):
            tip = self.tooltip_window()
            if not tip:
                raise Failure(f"the tooltip closed while the pointer rested on the icon; "
                              f"readings so far {readings}")
            t, totals, text = self.read_tip(tip, f"{name}-{attempt}" if attempt else name)
            readings.append(text)
            if totals and totals in self.tips.current_since(t - FRESH_S if since is None
                                                            else since):
                return True, totals, t, readings
            time.sleep(0.3)
        return False, totals, t, readings


def rest_on_icon(desk, area):
    """Rests the pointer on the icon until the tooltip shows and REST_S more seconds;
    answers the tooltip's window, which must stay open all along."""
    d = desk.display
    d.x("xdotool", "mousemove", "0", "400")
    wait_for(lambda: desk.tooltip_window() is None, 5, "no tooltip with the pointer away")
    cx, cy = area["x"] + area["w"] // 2, area["y"] + area["h"] // 2
    # Toolkits wake tooltips on pointer motion over the icon: arrive, then move a little.
    d.x("xdotool", "mousemove", str(cx - 1), str(cy - 1))
    time.sleep(0.1)
    d.x("xdotool", "mousemove", str(cx), str(cy))
    tip = wait_for(desk.tooltip_window, 5, f"the tooltip while the pointer rests on the icon",
                   interval=0.1)
    opened = time.monotonic()
    t, first, text = desk.read_tip(tip, "opened")
    log(f"tooltip {tip['w']}x{tip['h']} at {tip['x']},{tip['y']} opened, reads {text!r}")
    while time.monotonic() - opened < REST_S:
        time.sleep(0.5)
        now = desk.tooltip_window()
        if not now:
            raise Failure(f"the tooltip closed {time.monotonic() - opened:.1f} s after it opened "
                          "while the pointer rested on the icon")
    return first


def body(session):
    desk = Desk(session)
    area = desk.icon()
    log(f"icon at {area['x']},{area['y']} {area['w']}x{area['h']}")
    desk.hide()
    desk.traffic(REST_S + 20)
    first = rest_on_icon(desk, area)
    # lxqt-panel's tooltip is expected to be stale: one reading says so, and more
    # would outlast the tooltip's own display time (about 10 s) under load.
    fresh, totals, t, readings = desk.fresh_reading(
        "rested", tries=1 if args.tray == "lxqt-panel" else 3)
    age = desk.tips.age_of(totals, t) if totals else None
    d = desk.display
    tip = desk.tooltip_window()
    if tip:
        d.screenshot(shot("rested-panel"), (max(0, min(tip["x"], area["x"]) - 40),
                                            max(0, min(tip["y"], area["y"]) - 20),
                                            max(tip["w"], 300) + 80,
                                            abs(tip["y"] - area["y"]) + tip["h"] + area["h"] + 40))
    sent = desk.tips.last_sent()
    log(f"after {REST_S} s at rest the tip reads {readings[-1]!r} (opened with {first}); "
        f"that tip stopped being the program's {age if age is None else round(age, 2)} s before "
        f"the screenshot; the program's latest {desk.tips.current_since(t)[:1]}"
        + (f", last sent to the host {round(t - sent[0], 2)} s before: {sent[1:]}" if sent else ""))
    if desk.tips.changes_in(3.0) < 3:
        raise Failure("the traffic stopped while the tip was checked; the check proved nothing")
    if args.tray == "lxqt-panel":
        # lxqt-panel sets the new tip on its button, which leaves an open tooltip as it
        # is; its tooltip takes the new text when the pointer moves over the button.
        if fresh:
            raise Failure("lxqt-panel updated the open tooltip at rest; the README says it "
                          f"does not: read {readings}")
        if not sent or t - sent[0] > FRESH_S + 0.3:
            raise Failure(f"no tip went out to lxqt-panel in the last second (last {sent})")
        # Qt wakes the tooltip again 0.7 s after the motion; it then shows the tip the
        # host was last sent, which was the program's less than a second before.
        cx, cy = area["x"] + area["w"] // 2, area["y"] + area["h"] // 2
        moved = time.monotonic()
        d.x("xdotool", "mousemove", str(cx + 1), str(cy))
        time.sleep(1.0)
        fresh, totals, t, readings = desk.fresh_reading("nudged", tries=4,
                                                        since=moved - FRESH_S)
        if not fresh:
            raise Failure(f"lxqt-panel's tooltip does not show a tip of the second before the "
                          f"pointer moved: read {readings}, the program's tips "
                          f"{desk.tips.current_since(moved - FRESH_S)[:8]}")
        log(f"a pixel of pointer motion: the tooltip reads {readings[-1]!r}, the tip of "
            f"{desk.tips.age_of(totals, moved):.2f} s before the motion")
        return
    if not fresh:
        raise Failure(f"after {REST_S} s at rest the open tooltip reads {readings}, not a tip of the "
                      f"last {FRESH_S:g} s: the program's tips since were "
                      f"{desk.tips.current_since(t - FRESH_S)}; it opened with {first}")


sys.exit(main(f"resting-tip-{args.tray}", body))
