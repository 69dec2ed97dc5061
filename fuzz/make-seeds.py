#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora: for the table, small images behind a 6-byte
header; for the image files, images behind a byte that says how the file
behaves; for netlink, link and counter messages as the kernel writes them."""
import os
import struct

ROW = 860
corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
here = os.path.join(corpus, "table")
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


def put(folder, name, data):
    os.makedirs(os.path.join(corpus, folder), exist_ok=True)
    with open(os.path.join(corpus, folder, name), "wb") as f:
        f.write(data)


# Image files: [behaviour][bytes]; behaviour 0 is a file that stays as it is.
ctl = row(4, "a\x1b[2J\x9b", descr=b"d\x07\x08\x7f")
put("image", "one", b"\0" + image([lo]))
put("image", "three", b"\0" + image([lo, eth, odd]))
put("image", "controls", b"\0" + image([ctl]))
put("image", "empty-table", b"\0" + image([]))
put("image", "cut-row", b"\0" + image([lo, eth])[:-100])
put("image", "count-too-large", b"\0" + image([lo], count=1000))
put("image", "trailing", b"\0" + image([lo]) + b"xyz")
put("image", "shrunk", bytes([1 | 5 << 2]) + image([lo]))
put("image", "touched", b"\x80" + image([lo]))

# Netlink: header (length, type, flags, sequence, port), then the message.
RTM_NEWLINK, RTM_DELLINK, RTM_NEWSTATS, NLMSG_DONE = 16, 17, 92, 3
IFLA_ADDRESS, IFLA_IFNAME, IFLA_MTU, IFLA_WIRELESS = 1, 3, 4, 11
IFLA_OPERSTATE, IFLA_LINKINFO, IFLA_STATS64, IFLA_INFO_KIND = 16, 18, 23, 1
IFLA_STATS_LINK_64 = 1


def attr(kind, payload):
    a = struct.pack("<HH", 4 + len(payload), kind) + payload
    return a + bytes(-len(a) % 4)


def message(kind, body, flags=0):
    return struct.pack("<IHHII", 16 + len(body), kind, flags, 0, 0) + body


def link(index, name, arphrd=1, flags=0x10043, extra=b""):
    body = struct.pack("<BBHiII", 0, 0, arphrd, index, flags, 0)
    body += attr(IFLA_IFNAME, name + b"\0") + attr(IFLA_MTU, struct.pack("<I", 1500))
    body += attr(IFLA_ADDRESS, bytes([2, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE]))
    body += attr(IFLA_OPERSTATE, bytes([6])) + extra
    return message(RTM_NEWLINK, body)


stats64 = struct.pack("<24Q", *range(1, 25))
put("netlink", "link", link(2, b"eth0", extra=attr(IFLA_STATS64, stats64)))
put("netlink", "loopback", link(1, b"lo", arphrd=772))
put("netlink", "veth", link(5, b"veth0", extra=attr(IFLA_LINKINFO, attr(IFLA_INFO_KIND, b"veth\0"))))
put("netlink", "odd-name", link(6, b"\xc3\xe2\x80\xaex\xe2\x81\xa9"))
put("netlink", "wireless", link(7, b"wlan0", extra=attr(IFLA_WIRELESS, b"\0" * 8)))
put("netlink", "dellink", message(RTM_DELLINK, struct.pack("<BBHiII", 0, 0, 1, 2, 0, 0)))
put("netlink", "stats", message(RTM_NEWSTATS, struct.pack("<BBHII", 0, 0, 0, 2, 1) +
                                attr(IFLA_STATS_LINK_64, stats64)))
put("netlink", "short-stats", message(RTM_NEWSTATS, struct.pack("<BBHII", 0, 0, 0, 2, 1) +
                                      attr(IFLA_STATS_LINK_64, stats64[:40])))
put("netlink", "dump", link(1, b"lo", arphrd=772) + link(2, b"eth0") +
    message(NLMSG_DONE, struct.pack("<i", 0), flags=2))
put("netlink", "cut", link(2, b"eth0")[:30])
# A length that libmnl's own check takes for a negative one.
put("netlink", "length-2gib", link(2, b"eth0") + struct.pack("<IHHII", 0x80000000, 16, 0, 0, 0))
