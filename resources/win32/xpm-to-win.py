#!/usr/bin/env python3
"""Turns the artwork's XPM files into the Windows resources the build links in.

  xpm-to-win.py ico OUT.ico IN.xpm...   one icon, one image per XPM (any sizes)
  xpm-to-win.py bmp OUT.bmp IN.xpm      one picture, the mask colour kept as it is

Both are 4 bits per pixel in the 16-colour palette the artwork is drawn in. In an
icon the mask colour (light grey) becomes transparent.
"""
import struct
import sys

# The 16 colours in their usual order; index 7 is the mask colour.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
MASK = 7


def read_xpm(path):
    """(width, height, rows of palette indices), top row first."""
    with open(path) as f:
        text = f.read()
    strings = []
    i = 0
    while True:
        start = text.find('"', i)
        if start < 0:
            break
        end = text.find('"', start + 1)
        strings.append(text[start + 1:end])
        i = end + 1
    width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolors]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        if not value.startswith("#") or len(value) != 7:
            raise SystemExit(f"{path}: colour {value!r} is not #RRGGBB")
        rgb = tuple(int(value[k:k + 2], 16) for k in (1, 3, 5))
        if rgb not in PALETTE:
            raise SystemExit(f"{path}: colour {value} is not one of the 16")
        colours[key] = PALETTE.index(rgb)
    rows = []
    for line in strings[1 + ncolors:1 + ncolors + height]:
        if len(line) != width * cpp:
            raise SystemExit(f"{path}: a row of {len(line)} characters, not {width * cpp}")
        rows.append([colours[line[x * cpp:(x + 1) * cpp]] for x in range(width)])
    if len(rows) != height:
        raise SystemExit(f"{path}: {len(rows)} rows, not {height}")
    return width, height, rows


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def colour_bits(rows, masked):
    """4-bit rows, bottom row first, each padded to 4 bytes."""
    out = b""
    for row in reversed(rows):
        nibbles = [0 if masked and c == MASK else c for c in row]
        if len(nibbles) % 2:
            nibbles.append(0)
        out += pad4(bytes((nibbles[k] << 4) | nibbles[k + 1] for k in range(0, len(nibbles), 2)))
    return out


def mask_bits(rows):
    """1-bit rows, bottom row first: 1 where the mask colour shows through."""
    out = b""
    for row in reversed(rows):
        bits = bytearray((len(row) + 7) // 8)
        for x, c in enumerate(row):
            if c == MASK:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += pad4(bytes(bits))
    return out


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def info_header(width, height, image_bytes):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_bytes, 0, 0, 16, 0)


def write_ico(out, paths):
    images = []
    for path in paths:
        w, h, rows = read_xpm(path)
        xor, and_ = colour_bits(rows, True), mask_bits(rows)
        # An icon image's header counts the colour and the mask rows together.
        images.append((w, h, info_header(w, 2 * h, len(xor) + len(and_)) + palette_bytes() + xor + and_))
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, h, blob in images:
        data += struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    data += b"".join(blob for _, _, blob in images)
    with open(out, "wb") as f:
        f.write(data)


def write_bmp(out, path):
    w, h, rows = read_xpm(path)
    bits = colour_bits(rows, False)
    header = info_header(w, h, len(bits)) + palette_bytes()
    with open(out, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(bits), 0, 0, 14 + len(header)))
        f.write(header + bits)


def main(argv):
    if len(argv) >= 3 and argv[0] == "ico":
        write_ico(argv[1], argv[2:])
    elif len(argv) == 3 and argv[0] == "bmp":
        write_bmp(argv[1], argv[2])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
