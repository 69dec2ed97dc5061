#!/usr/bin/env python3
"""The manual pages, the AppStream file and the versions, checked against each
other and against the programs they describe.

  docs.py man --source DIR --iftable PROGRAM
  docs.py metainfo --source DIR
  docs.py versions --source DIR --version X.Y.Z
  docs.py install --build DIR --cmake CMAKE
"""

import argparse
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

METAINFO = "resources/io.github.quillmere.quillmere.metainfo.xml"
PAGES = ["doc/man/quillmere.1", "doc/man/quillmere-iftable.1"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=60, **kw)


def render(page):
    """The page as man shows it, and what man and groff said about it."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    r = run(["man", "--warnings", "-l", page], env=env)
    return r.returncode, r.stdout, r.stderr


def sections(text):
    """Rendered page by section heading (the unindented capital lines)."""
    out, name = {}, None
    for line in text.splitlines():
        if re.fullmatch(r"[A-Z][A-Z ]+", line):
            name = line
            out[name] = []
        elif name:
            out[name].append(line)
    return out


def tags(lines):
    """The first word of each item in a section: the lines indented by 7."""
    return [m.group(1) for l in lines if (m := re.match(r"^ {7}(\S+)", l))]


def check_man(args):
    for page in PAGES:
        code, out, err = render(os.path.join(args.source, page))
        check(code == 0, f"{page}: man ended with {code}")
        check(err == "", f"{page}: man warned:\n{err}")
        check("NAME" in sections(out) and "SYNOPSIS" in sections(out),
              f"{page}: no NAME or SYNOPSIS section")

    _, out, _ = render(os.path.join(args.source, "doc/man/quillmere-iftable.1"))
    page = sections(out)

    with tempfile.TemporaryDirectory() as tmp:
        empty = os.path.join(tmp, "empty.img")
        with open(empty, "wb") as f:
            f.write(b"\0\0\0\0")  # a table of no rows
        r = run([args.iftable, "--image", empty])
    header = r.stdout.rstrip("\n").split("\t")
    check(r.returncode == 0 and len(header) == 22, f"the tool's header: {r.stdout!r} {r.stderr!r}")
    check(tags(page.get("COLUMNS", [])) == header,
          "the page's COLUMNS differ from the tool's header:\n  page "
          f"{tags(page.get('COLUMNS', []))}\n  tool {header}")

    # What the 32-bit fields mean for fast links and old links.
    columns = " ".join(" ".join(page.get("COLUMNS", [])).split())
    check(re.search(r"Speed .*stops at 4294967295: every link of 4\.3 Gb/s or faster", columns),
          "the page's Speed does not give the 32-bit ceiling")
    check(re.search(r"LastChange .*already there when the program started, it is the time "
                    r"the system booted", columns),
          "the page's LastChange does not say it is the boot time for older links")
    _, out_q, _ = render(os.path.join(args.source, "doc/man/quillmere.1"))
    description = " ".join(" ".join(sections(out_q).get("DESCRIPTION", [])).split())
    check("stops at 4294967295 bits per second" in description and
          "it shows the time the system booted" in description,
          "quillmere(1) does not explain the speed ceiling and the boot time")

    help_text = run([args.iftable, "--help"]).stdout
    options = re.findall(r"^  (--[a-z]+)", help_text, re.M)
    check(options == ["--image", "--save", "--help", "--version", "--json", "--watch", "--count"],
          f"options in --help: {options}")
    check(tags(page.get("OPTIONS", [])) == options,
          f"the page's OPTIONS {tags(page.get('OPTIONS', []))} differ from --help {options}")
    codes = re.findall(r"(\d) (?:ok|the table|bad usage)", help_text.replace("\n", " "))
    check(codes == ["0", "1", "2"], f"exit codes in --help: {codes}")
    check(tags(page.get("EXIT STATUS", [])) == codes,
          f"the page's EXIT STATUS {tags(page.get('EXIT STATUS', []))} differ from --help {codes}")

    _, out, _ = render(os.path.join(args.source, "doc/man/quillmere.1"))
    page = sections(out)
    if args.quillmere:
        # The options that the program takes are the ones the page explains.
        help_text = run([args.quillmere, "--help"]).stdout
        options = re.findall(r"^  (-[a-z-]+)", help_text, re.M)
        check(options == ["-platform", "-display", "--interface", "--rates", "--help", "--version"],
              f"options in quillmere --help: {options}")
        check(tags(page.get("OPTIONS", [])) == options,
              f"quillmere(1)'s OPTIONS {tags(page.get('OPTIONS', []))} differ from --help {options}")
        codes = re.findall(r"(\d) (?:the window|no display|bad usage)",
                           help_text.replace("\n", " "))
        check(codes == ["0", "1", "2"], f"exit codes in quillmere --help: {codes}")
        check(tags(page.get("EXIT STATUS", []))[:3] == codes,
              f"quillmere(1)'s EXIT STATUS {tags(page.get('EXIT STATUS', []))} differ from "
              f"--help {codes}")
    check(tags(page.get("ENVIRONMENT", []))[:1] == ["QUILLMERE_TRACE"],
          "quillmere(1) does not explain QUILLMERE_TRACE first under ENVIRONMENT")
    check("EXIT STATUS" in page and "FILES" in page, "quillmere(1) lacks EXIT STATUS or FILES")

    # Every trace line that the toolkit lists, by its leading words.
    with open(os.path.join(args.source, "platform/qt/QtToolkit.h")) as f:
        header = f.read()
    listing = header[header.index("// Trace:"):].splitlines()[3:]
    environment = " ".join(" ".join(page.get("ENVIRONMENT", [])).split())
    forms = []
    for line in listing:
        if not line.startswith("//   "):
            break
        for form in re.split(r"\s{2,}", line[2:].strip()):
            words = []
            for w in form.split():
                if any(c in w for c in "<[|"):
                    break
                words.append(w)
            forms.append(" ".join(words))
    check(len(forms) > 10, f"no trace listing found in QtToolkit.h: {forms}")
    missing = [f for f in forms if f not in environment]
    check(not missing, f"quillmere(1) does not explain the trace lines {missing}")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def check_metainfo(args):
    path = os.path.join(args.source, METAINFO)
    r = run(["appstreamcli", "validate", "--no-net", "--explain", path])
    check(r.returncode == 0, f"appstreamcli validate ended with {r.returncode}:\n{r.stdout}{r.stderr}")
    r = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
    print("pedantic notes:", r.stdout.strip() or "none")

    root = ET.parse(path).getroot()
    cid = root.findtext("id")
    check(os.path.basename(path) == f"{cid}.metainfo.xml", f"file name does not carry the id {cid}")
    desktop = root.findtext("launchable[@type='desktop-id']")
    check(desktop is not None and os.path.exists(os.path.join(args.source, "resources", desktop)),
          f"the launchable {desktop} is not in resources/")
    if desktop is not None and os.path.exists(os.path.join(args.source, "resources", desktop)):
        with open(os.path.join(args.source, "resources", desktop)) as f:
            m = re.search(r"^Categories=(.*)$", f.read(), re.M)
        entry = [c for c in (m.group(1) if m else "").split(";") if c]
        listed = [c.text for c in root.findall("categories/category")]
        check(listed == entry, f"the metainfo's categories {listed} differ from the entry's {entry}")
    check(root.findtext("metadata_license") == "MIT" and root.findtext("project_license") == "MIT",
          "the licences are not MIT")

    # The screenshot that the metainfo names is the one in the tree, at its size.
    image = root.find("screenshots/screenshot[@type='default']/image")
    if check(image is not None, "no default screenshot"):
        shot = os.path.join(args.source, "resources/screenshots", os.path.basename(image.text))
        if check(os.path.exists(shot), f"{shot} is missing"):
            w, h = png_size(shot)
            check((image.get("width"), image.get("height")) == (str(w), str(h)),
                  f"the metainfo says {image.get('width')}x{image.get('height')}, "
                  f"the picture is {w}x{h}")


def check_versions(args):
    src = args.source
    found = {"CMakeLists.txt": args.version}
    r = run(["dpkg-parsechangelog", "-l", os.path.join(src, "debian/changelog"), "-S", "Version"])
    found["debian/changelog"] = r.stdout.strip()
    release = ET.parse(os.path.join(src, METAINFO)).getroot().find("releases/release")
    found[METAINFO] = release.get("version") if release is not None else None
    for page in PAGES:
        with open(os.path.join(src, page)) as f:
            m = re.search(r'^\.TH \S+ 1 \S+ "Quillmere (\S+)"', f.read(), re.M)
        found[page] = m.group(1) if m else None
    check(len(set(found.values())) == 1,
          "the versions differ:\n" + "\n".join(f"  {k}: {v}" for k, v in found.items()))


def check_install(args):
    with tempfile.TemporaryDirectory() as prefix:
        r = run([args.cmake, "--install", args.build, "--prefix", prefix])
        check(r.returncode == 0, f"cmake --install failed: {r.stdout}{r.stderr}")
        for p in ["share/man/man1/quillmere.1", "share/man/man1/quillmere-iftable.1",
                  "share/metainfo/io.github.quillmere.quillmere.metainfo.xml",
                  "share/quillmere/screenshots/window.png"]:
            check(os.path.isfile(os.path.join(prefix, p)), f"cmake --install left out {p}")


def rgba(path, *scale):
    """The picture's pixels as RGBA bytes, enlarged without smoothing if asked."""
    r = subprocess.run(["convert", path] + (["-scale", scale[0]] if scale else []) +
                       ["-depth", "8", "rgba:-"], capture_output=True, timeout=60)
    check(r.returncode == 0, f"convert {path}: {r.stderr.decode(errors='replace')}")
    # A transparent pixel's colour does not show.
    px = r.stdout
    return b"".join(px[i:i + 4] if px[i + 3] else b"\0\0\0\0" for i in range(0, len(px), 4))


def svg_rgba(path):
    """The scalable icon's squares laid out at one pixel each, as RGBA bytes."""
    root = ET.parse(path).getroot()
    w, h = (int(v) for v in root.get("viewBox").split()[2:])
    pixels = bytearray(w * h * 4)
    for r in root.iter("{http://www.w3.org/2000/svg}rect"):
        x, y, rw, rh = (int(r.get(k)) for k in ("x", "y", "width", "height"))
        color = bytes.fromhex(r.get("fill")[1:]) + b"\xff"
        for yy in range(y, y + rh):
            for xx in range(x, x + rw):
                pixels[(yy * w + xx) * 4:(yy * w + xx) * 4 + 4] = color
    return (w, h), bytes(pixels)


def check_compose(args):
    """What a software centre's catalogue makes of the installed files."""
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")
        r = run([args.cmake, "--install", args.build, "--prefix", os.path.join(root, "usr")])
        check(r.returncode == 0, f"cmake --install failed: {r.stdout}{r.stderr}")
        icons = os.path.join(root, "usr/share/icons/hicolor")
        art = os.path.join(icons, "32x32/apps/quillmere.png")
        for size in (64, 128, 256):
            png = os.path.join(icons, f"{size}x{size}/apps/quillmere.png")
            if check(os.path.isfile(png), f"no {size}x{size} icon"):
                check(png_size(png) == (size, size), f"{png} is {png_size(png)}")
                # Crisp: the art's pixels as blocks, no blur.
                check(rgba(png) == rgba(art, f"{size // 32 * 100}%"),
                      f"the {size}x{size} icon is not the art enlarged block by block")
        svg = os.path.join(icons, "scalable/apps/quillmere.svg")
        if check(os.path.isfile(svg), "no scalable icon"):
            size, pixels = svg_rgba(svg)
            opaque = rgba(art)
            # The mask colour's pixels are transparent in both; compare the drawn ones.
            drawn = [i for i in range(0, len(opaque), 4) if opaque[i + 3] == 255]
            check(size == (32, 32) and all(pixels[i:i + 4] == opaque[i:i + 4] for i in drawn)
                  and all(pixels[i + 3] == 0 for i in range(0, len(pixels), 4) if i not in drawn),
                  "the scalable icon is not the art")

        r = run(["appstreamcli", "compose", "--no-net", "--origin=quillmere",
                 "--result-root=" + os.path.join(tmp, "out"), "--print-report=full", root])
        print(r.stdout + r.stderr)
        check(r.returncode == 0, f"appstreamcli compose ended with {r.returncode}")
        catalogue = os.path.join(tmp, "out/usr/share/swcatalog/xml/quillmere.xml.gz")
        if check(os.path.isfile(catalogue), "appstreamcli compose wrote no catalogue"):
            with gzip.open(catalogue) as f:
                components = ET.parse(f).getroot().findall("component")
            ids = [c.findtext("id") for c in components]
            check(ids == ["io.github.quillmere.quillmere"], f"the catalogue holds {ids}")
            if components:
                cached = sorted(int(i.get("width")) for i in components[0].findall("icon")
                                if i.get("type") == "cached")
                check(64 in cached and 128 in cached, f"cached icons of sizes {cached}")


parser = argparse.ArgumentParser()
parser.add_argument("what", choices=["man", "metainfo", "versions", "install", "compose"])
parser.add_argument("--source")
parser.add_argument("--iftable")
parser.add_argument("--quillmere")
parser.add_argument("--version")
parser.add_argument("--build")
parser.add_argument("--cmake", default="cmake")
args = parser.parse_args()
{"man": check_man, "metainfo": check_metainfo, "versions": check_versions,
 "install": check_install, "compose": check_compose}[args.what](args)
sys.exit(1 if failures else 0)
