#!/usr/bin/env python3
"""Where the window opens, on screens of several sizes and resolutions (Xft.dpi)
under openbox: its frame, title bar included, inside the work area; the
design made smaller where it does not fit; centred as always where it does."""

import argparse
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (CLIENT_WIDTH_TWIPS, WINDOW_TITLE, Display, Failure,  # noqa: E402
                     Namespace, Program, log, main, require, wait_for)

# The design's client area in twips.
CLIENT_TWIPS = (CLIENT_WIDTH_TWIPS, 7245)
# cmdHide in the design, twips.
HIDE_BUTTON = (5160, 240, 1215, 375)
# name: screen, Xft.dpi, tray host (its panel takes a strip off the work area),
# openbox's title font in points (None: its theme's), whether the design fits
# and is centred as always.
CASES = {
    "centred-at-96dpi": ("1024x768", 96, None, None, True),
    "inside-1024x768-at-192dpi": ("1024x768", 192, None, None, False),
    "above-the-panel-1366x768-at-144dpi": ("1366x768", 144, "tint2", None, False),
    # A title bar taller than the program expects: the window fits, but centred its
    # frame would reach below the screen; it is moved up once the frame is known.
    "moved-inside-under-a-tall-title-bar": ("1024x560", 96, None, 30, True),
}

parser = argparse.ArgumentParser()
parser.add_argument("--program", required=True)
parser.add_argument("--case", required=True, choices=sorted(CASES))
parser.add_argument("--screenshots", required=True)
parser.add_argument("--logs", required=True, help="folder for the trace")
args = parser.parse_args()


def cardinals(display, wid, prop):
    out = display.x("xprop", *(["-id", wid] if wid else ["-root"]), prop, check=False).stdout
    return [int(v) for v in re.findall(r"-?\d+", out.partition("=")[2])]


def frame_of(display, window):
    """The window manager's frame round the client: (x, y, w, h), from _NET_FRAME_EXTENTS."""
    extents = cardinals(display, window["id"], "_NET_FRAME_EXTENTS")
    if len(extents) != 4:
        return None
    left, right, top, bottom = extents
    return (window["x"] - left, window["y"] - top, window["w"] + left + right,
            window["h"] + top + bottom), top


def inside(box, area):
    x, y, w, h = box
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def body(session):
    screen, dpi, host, title_points, fits = CASES[args.case]
    require(["Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"] + ([host] if host else []))
    ns = Namespace(session, "place")
    display = Display(session, host, screen=screen, resources=f"Xft.dpi:\t{dpi}\n",
                      title_points=title_points)
    program = Program(session, ns, [args.program], display,
                      log_path=os.path.join(args.logs, f"e2e-window-placement-{args.case}.trace"))
    window = program.expect(lambda: display.window(WINDOW_TITLE), 20,
                            f'a window "{WINDOW_TITLE}"\n' + program.trace.tail())
    wait_for(lambda: display.viewable(window["id"]), 10, "the window viewable")
    wait_for(lambda: frame_of(display, display.window(WINDOW_TITLE)), 10,
                      "_NET_FRAME_EXTENTS on the window")
    time.sleep(1.0)  # a move after the frame is known has been made by now
    window = display.window(WINDOW_TITLE)
    (frame, title) = frame_of(display, window)
    area = tuple(cardinals(display, None, "_NET_WORKAREA")[:4])
    shot = os.path.join(args.screenshots, f"window-placement-{args.case}.png")
    display.screenshot(shot)
    scaled = [l for l in program.trace.since(0) if l.startswith("window scaled ")]
    log(f"screen {screen} at {dpi} dpi, work area {area}: client {window['w']}x{window['h']} at "
        f"{window['x']},{window['y']}, frame {frame} with a title bar of {title} px; {scaled}")

    if not inside(frame, area):
        raise Failure(f"the frame {frame} (title bar {title} px) is not inside the work area {area}")
    dpr = dpi / 96
    design = tuple(round(t / 15 * dpr) for t in CLIENT_TWIPS)
    moved = [l for l in program.trace.since(0) if l.startswith("window moved inside ")]
    if fits:
        # As it always opened: the frame's corner where the client area alone is centred.
        ax, ay, aw, ah = area
        centred = (ax + (aw - 1) // 2 - (window["w"] - 1) // 2,
                   ay + (ah - 1) // 2 - (window["h"] - 1) // 2)
        if scaled or (window["w"], window["h"]) != design:
            raise Failure(f"the design was changed on a screen it fits: {window['w']}x{window['h']}, "
                          f"not {design[0]}x{design[1]}; {scaled}")
        if title_points:
            if not moved or frame[0] != centred[0] or frame[1] >= centred[1]:
                raise Failure(f"the frame {frame} was not moved up from {centred}: {moved}")
            log(f"moved up from {centred} once the frame was known: {moved}")
        elif frame[:2] != centred:
            raise Failure(f"the frame's corner is at {frame[:2]}, not centred at {centred}")
    else:
        if not scaled or window["h"] >= design[1]:
            raise Failure(f"the design of {design[0]}x{design[1]} that does not fit was not made "
                          f"smaller: {window['w']}x{window['h']}, {scaled}")
        # Every part is there: the window shrank as one, the whole height with the width.
        if abs(window["w"] / window["h"] - design[0] / design[1]) > 0.02:
            raise Failure(f"the window {window['w']}x{window['h']} is not the design "
                          f"{design[0]}x{design[1]} made smaller")
    # The controls answer where the design puts them: &Hide hides, the icon is not
    # needed for Exit, which is clicked after the window is back.
    if host:
        display.click_twips(window, *HIDE_BUTTON)
        wait_for(lambda: not display.viewable(window["id"]), 5, "the window hidden after &Hide")
        icon = wait_for(display.tray_icon, 10, f"our icon in {host}")
        display.click(icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2, 1)
        wait_for(lambda: display.viewable(window["id"]), 5, "the window back from the tray")
        time.sleep(1.0)
        again = frame_of(display, display.window(WINDOW_TITLE))[0]
        if not inside(again, area):
            raise Failure(f"back from the tray, the frame {again} is not inside the work area {area}")
    program.exit_cleanly(display, display.window(WINDOW_TITLE))


sys.exit(main(f"window-placement-{args.case}", body))
