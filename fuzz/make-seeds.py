#!/usr/bin/env python3
"""Writes the table fuzzer's seed corpus: small images behind a 6-byte header."""
import os
import struct

ROW = 860
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "table")
os.makedirs(here, exist_ok=True)


def row(index, name, addr=b"", descr=b"", octets=(0, 0), addr_len=None, descr_len=None):
    r = bytearray(ROW)
    r[0:2 * len(name)] = name.encode("utf-16-le")
    struct.pack_into("<IIII", r, 512, index, 6, 1500, 100000000)
    struct.pack_into("<I", r, 528, len(addr) if addr_len is None else addr_len)
    r[532:532 + len(addr)] = addr
    struct.pack_into("<III", r, 540, 1, 5, 12345)
    struct.pack_into("<I", r, 552, octets[0])
    struct.pack_into("<I", r, 576, octets[1])
    struct.pack_into("<I", r, 600, len(descr) if descr_len is None else descr_len)
    r[604:604 + len(descr)] = descr
    return bytes(r)


def image(rows, count=None):
    return struct.pack("<I", len(rows) if count is None else count) + b"".join(rows)


def seed(name, size_answer, fill_answer, img, reported=None):
    data = bytes([size_answer, fill_answer]) + struct.pack(
        "<I", len(img) if reported is None else reported) + img
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


lo = row(1, "lo", descr=b"lo loopback", octets=(1234, 1234))
eth = row(2, "eth0", bytes([0, 0x0A, 0x95, 0x9D, 0x68, 0x16]), b"eth0 Intel 82540EM", (4294967295, 56))
odd = row(3, "odd", bytes(8), b"\xe9" * 256, addr_len=9, descr_len=300)
seed("empty", 2, 0, image([]))
seed("one", 2, 0, image([lo]))
seed("three", 2, 0, image([lo, eth, odd]))
seed("count-too-large", 2, 0, image([lo, eth], count=40))
seed("short", 2, 0, image([lo, eth])[:-100])
seed("not-supported", 1, 0, image([lo]))
seed("fill-fails", 2, 2, image([lo]))
seed("size-zero", 2, 0, image([lo]), reported=0)
