#!/usr/bin/env python3
"""Draws the artwork: two computers joined by a cable, in the 16-colour palette.

Writes resources/artwork/*.xpm (compiled into the program) and
resources/artwork/hicolor/ (installed for the desktop): a PNG per size and
quillmere.svg, the scalable icon. Run it again after changing the scene; the
output is committed.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "artwork")

# The classic 16 colours; silver is the mask colour (shown transparent).
PALETTE = {
    ".": (192, 192, 192), "k": (0, 0, 0), "r": (128, 0, 0), "g": (0, 128, 0),
    "o": (128, 128, 0), "n": (0, 0, 128), "p": (128, 0, 128), "t": (0, 128, 128),
    "a": (128, 128, 128), "R": (255, 0, 0), "G": (0, 255, 0), "Y": (255, 255, 0),
    "B": (0, 0, 255), "F": (255, 0, 255), "C": (0, 255, 255), "w": (255, 255, 255),
}
MASK = "."

# Lit and unlit screens: the pictures use cyan and black, the icons yellow and olive.
PICTURE_SCREENS = ("C", "k")
ICON_SCREENS = ("Y", "o")


def rect(img, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = c


def computer(img, x, y, geo, screen):
    """One computer with its top-left corner at (x, y); returns its cable socket."""
    mw, mh, neck, bw, bh, ring = geo
    # monitor: black outline, white body with a grey shade bottom right
    rect(img, x, y, x + mw - 1, y + mh - 1, "k")
    rect(img, x + 1, y + 1, x + mw - 2, y + mh - 2, "w")
    if ring:
        rect(img, x + mw - 2, y + 2, x + mw - 2, y + mh - 2, "a")
        rect(img, x + 2, y + mh - 2, x + mw - 2, y + mh - 2, "a")
    inset = 1 + ring
    rect(img, x + inset, y + inset, x + mw - 1 - inset, y + mh - 1 - inset - (1 if ring else 0),
         screen)
    # neck and foot
    cx = x + mw // 2
    half = max(0, (mw // 8))
    rect(img, cx - half, y + mh, cx + half - (1 if mw % 2 == 0 and half else 0),
         y + mh + neck - 1, "a")
    fx0 = cx - bw // 2
    fy0 = y + mh + neck
    rect(img, fx0, fy0, fx0 + bw - 1, fy0 + bh - 1, "k")
    if bh > 2:
        rect(img, fx0 + 1, fy0 + 1, fx0 + bw - 2, fy0 + bh - 2, "a")
    return cx, fy0 + bh  # just below the foot, centred


# Per size: monitor width and height, neck height, foot width and height,
# white ring inside the outline (0 or 1), upper and lower computer corners.
SCENES = {
    16: ((8, 6, 1, 6, 1, 0), (0, 0), (8, 8)),
    22: ((11, 8, 1, 7, 2, 1), (0, 0), (11, 11)),
    24: ((12, 9, 1, 8, 2, 1), (0, 0), (12, 12)),
    32: ((16, 12, 1, 10, 3, 1), (0, 0), (16, 15)),
    48: ((24, 17, 2, 14, 4, 1), (0, 1), (24, 23)),
}


def scene(size, upper_lit, lower_lit, screens):
    geo, upper, lower = SCENES[size]
    lit, unlit = screens
    img = [[MASK] * size for _ in range(size)]
    sx, sy = computer(img, upper[0], upper[1], geo, lit if upper_lit else unlit)
    computer(img, lower[0], lower[1], geo, lit if lower_lit else unlit)
    # cable: down from the upper foot, then right into the lower monitor's side
    mh = geo[1]
    ty = lower[1] + mh // 2
    thick = 2 if size >= 48 else 1
    rect(img, sx, sy, sx + thick - 1, ty + thick - 1, "n")
    rect(img, sx, ty, lower[0] - 1, ty + thick - 1, "n")
    return img


def write_xpm(path, name, img):
    used = sorted({c for row in img for c in row})
    lines = ["/* XPM */", "static const char *%s[] = {" % name,
             '"%d %d %d 1",' % (len(img[0]), len(img), len(used))]
    for c in used:
        lines.append('"%s c #%02X%02X%02X",' % ((c,) + PALETTE[c]))
    rows = ['"%s"' % "".join(row) for row in img]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_png(path, img):
    h, w = len(img), len(img[0])
    raw = b""
    for row in img:
        raw += b"\0" + b"".join(
            bytes(PALETTE[c]) + (b"\0" if c == MASK else b"\xff") for c in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def enlarged(img, factor):
    """Each pixel as a factor x factor block: the art stays crisp, as the
    window's picture does on a screen of twice the density."""
    return [[c for c in row for _ in range(factor)] for row in img for _ in range(factor)]


def write_svg(path, img):
    """The pixels as squares, one rectangle per run of a colour in a row."""
    h, w = len(img), len(img[0])
    rects = []
    for y, row in enumerate(img):
        x = 0
        while x < w:
            c = row[x]
            run = 1
            while x + run < w and row[x + run] == c:
                run += 1
            if c != MASK:
                rects.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>'
                             % ((x, y, run) + PALETTE[c]))
            x += run
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d" shape-rendering="crispEdges">\n' % (w * 8, h * 8, w, h))
        f.write("\n".join(rects) + "\n</svg>\n")


# The desktop's larger icons: the 32-pixel scene enlarged by whole factors.
LARGE_ICONS = {64: 2, 128: 4, 256: 8}

STATES = {1: (False, False), 2: (True, False), 3: (False, True), 4: (True, True)}


def main():
    os.makedirs(os.path.join(OUT, "hicolor"), exist_ok=True)
    for n, (up, low) in STATES.items():
        write_xpm(os.path.join(OUT, "picture%d.xpm" % n), "picture%d" % n,
                  scene(32, up, low, PICTURE_SCREENS))
        for size in SCENES:
            write_xpm(os.path.join(OUT, "icon%d-%d.xpm" % (n, size)), "icon%d_%d" % (n, size),
                      scene(size, up, low, ICON_SCREENS))
    write_xpm(os.path.join(OUT, "quillmere.xpm"), "quillmere",
              scene(32, True, True, PICTURE_SCREENS))
    for size in SCENES:
        write_png(os.path.join(OUT, "hicolor", "quillmere-%d.png" % size),
                  scene(size, True, True, PICTURE_SCREENS))
    art = scene(32, True, True, PICTURE_SCREENS)
    for size, factor in LARGE_ICONS.items():
        write_png(os.path.join(OUT, "hicolor", "quillmere-%d.png" % size), enlarged(art, factor))
    write_svg(os.path.join(OUT, "hicolor", "quillmere.svg"), art)


if __name__ == "__main__":
    main()
