#!/usr/bin/env bash
# Builds the Debian package from the tree, installs it on this machine with
# apt-get, runs the programs from /usr/bin, checks the desktop entry, the
# icons, the manual pages and the AppStream file in place, and purges it:
# afterwards the machine has the same packages as before.
#   deb_install.sh SOURCE_DIR OUT_DIR
set -uo pipefail
src=$1
out=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi

# One installer at a time on this machine, whichever tree it comes from.
exec 9>"${TMPDIR:-/tmp}/quillmere-deb-test.lock"
flock -w 600 9 || { echo "FAIL: another package test holds the lock"; exit 1; }

if dpkg-query -W -f='${Status}' quillmere 2>/dev/null | grep -q "ok installed"; then
  echo "SKIP: quillmere is installed on this machine already; the test would replace it"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
stamp() { date +%s%N; }
took() {
  local ms=$((($(stamp) - $2) / 1000000))
  printf '%s took %d.%01d s\n' "$1" $((ms / 1000)) $((ms % 1000 / 100))
}

packages() { dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort; }
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -q -y "$@"
}

t0=$(stamp)
if ! "$src/build.sh" deb "$out" >"$out.log" 2>&1; then
  tail -40 "$out.log"
  echo "FAIL: ./build.sh deb (log in $out.log)"
  exit 1
fi
took "building the package" "$t0"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
deb=$out/quillmere_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }

t=$(stamp)
lintian --fail-on error --display-info "$deb" >"$out/lintian.log" 2>&1
lintian_rc=$?
echo "lintian:"
grep -v "running with root privileges" "$out/lintian.log" || echo "no tags"
[ "$lintian_rc" -eq 0 ] || fail "lintian found errors"
took "lintian" "$t"

before=$(packages)
added=""
cleanup() {
  apt purge quillmere >/dev/null 2>&1
  # Whatever the install pulled in came for the package alone.
  [ -n "$added" ] && apt purge $added >/dev/null 2>&1
}
trap cleanup EXIT

t=$(stamp)
if ! apt install "$(realpath "$deb")" >"$out/install.log" 2>&1; then
  cat "$out/install.log"
  echo "FAIL: apt-get install"
  exit 1
fi
took "apt-get install" "$t"
names() { cut -d' ' -f1 | sort -u; }
added=$(comm -13 <(names <<<"$before") <(packages | names) | grep -vx quillmere | tr '\n' ' ')
[ -n "$added" ] && echo "the install pulled in: $added"

# The programs from /usr/bin.
help=$(/usr/bin/quillmere-iftable --help) || fail "quillmere-iftable --help ended with $?"
[[ "$help" == "Usage: quillmere-iftable [--image FILE] [--save FILE]"* ]] ||
  fail "quillmere-iftable --help printed: $help"
version=$(/usr/bin/quillmere --version) || fail "quillmere --version ended with $?"
[[ "$version" == "quillmere (Quillmere) "* ]] || fail "quillmere --version printed: $version"
table=$(/usr/bin/quillmere-iftable) || fail "quillmere-iftable ended with $?"
header=$(head -1 <<<"$table")
[ "$(awk -F'\t' '{print NF}' <<<"$header")" -eq 22 ] || fail "the header is: $header"
[[ "$header" == InterfaceName$'\t'InterfaceIndex$'\t'* ]] || fail "the header is: $header"
grep -q $'^lo\t1\t24\t' <<<"$table" || fail "no loopback row in: $table"
ldd /usr/bin/quillmere | grep "not found" && fail "quillmere misses libraries"

# The window starts from the installed program and the installed Qt.
QT_QPA_PLATFORM=offscreen QUILLMERE_TRACE=1 /usr/bin/quillmere 2>"$out/trace.log" &
program=$!
for _ in $(seq 100); do
  grep -qx "shown 1" "$out/trace.log" && break
  kill -0 $program 2>/dev/null || break
  sleep 0.1
done
grep -qx "shown 1" "$out/trace.log" ||
  fail "the installed quillmere did not show its window: $(head -c 2000 "$out/trace.log")"
kill $program 2>/dev/null
wait $program 2>/dev/null

# The desktop entry, its icon in every size, the pages and the metainfo.
desktop=/usr/share/applications/quillmere.desktop
if [ -f "$desktop" ]; then
  v=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $v"
  [ -n "$v" ] && echo "desktop-file-validate: $v"
  grep -qx "Exec=quillmere" "$desktop" || fail "the desktop entry does not start quillmere"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  for size in 16 22 24 32 48 64 128 256; do
    png=/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    got=$(python3 -c 'import struct, sys
head = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else "no PNG")' "$png" 2>&1)
    [ "$got" = "${size}x${size}" ] || fail "$png: $got"
  done
  [ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
else
  fail "no $desktop"
fi
for page in quillmere quillmere-iftable; do
  [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] ||
    fail "man -w $page gives: $(man -w "$page" 2>&1)"
done
metainfo=/usr/share/metainfo/io.github.quillmere.quillmere.metainfo.xml
v=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $v"
[ -f /usr/share/quillmere/screenshots/window.png ] || fail "no screenshot in the package"
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  /usr/share/doc/quillmere/copyright || fail "the copyright file is not machine-readable"

t=$(stamp)
apt purge quillmere >"$out/purge.log" 2>&1 || { cat "$out/purge.log"; fail "apt-get purge"; }
[ -n "$added" ] && apt purge $added >>"$out/purge.log" 2>&1
added=""
took "apt-get purge" "$t"
trap - EXIT

after=$(packages)
[ "$before" = "$after" ] || fail "the packages differ after the purge: $(diff <(echo "$before") <(echo "$after"))"
for f in /usr/bin/quillmere /usr/bin/quillmere-iftable "$desktop" "$metainfo" /usr/share/doc/quillmere; do
  [ -e "$f" ] && fail "$f is still there"
done

took "the whole test" "$t0"
[ "$failures" -eq 0 ]
