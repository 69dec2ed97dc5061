#!/usr/bin/env python3
"""The manual pages, the AppStream file and the versions, checked against each
other and against the programs they describe.

  docs.py man --source DIR --iftable PROGRAM
  docs.py metainfo --source DIR
  docs.py versions --source DIR --version X.Y.Z
  docs.py install --build DIR --cmake CMAKE
"""

import argparse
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

    help_text = run([args.iftable, "--help"]).stdout
    options = re.findall(r"^  (--[a-z]+)", help_text, re.M)
    check(options == ["--image", "--save", "--help", "--version"], f"options in --help: {options}")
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
        check(options == ["-platform", "-display", "--help", "--version"],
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


parser = argparse.ArgumentParser()
parser.add_argument("what", choices=["man", "metainfo", "versions", "install"])
parser.add_argument("--source")
parser.add_argument("--iftable")
parser.add_argument("--quillmere")
parser.add_argument("--version")
parser.add_argument("--build")
parser.add_argument("--cmake", default="cmake")
args = parser.parse_args()
{"man": check_man, "metainfo": check_metainfo, "versions": check_versions,
 "install": check_install}[args.what](args)
sys.exit(1 if failures else 0)
