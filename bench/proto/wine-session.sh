#!/usr/bin/env bash
# A session for measuring Windows programs under Wine the way bench/run's Wine
# part does: a 4-link network namespace, Xvfb with openbox and tint2 (tray),
# a scratch prefix and one wineserver; then runs COMMAND in it with DISPLAY,
# WINEPREFIX and QM_NS set, and tears everything down. Needs root.
#   bench/proto/wine-session.sh COMMAND...
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/proto/desktop.sh"
tag=qm-wine-proto-$$
out=$(mktemp -d /tmp/qm-wine-proto.XXXXXX)
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  ip netns del "$tag" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
bash "$root/bench/netns-links.sh" create "$tag" 4 >/dev/null
qm_display
export WINEPREFIX=$out/wineprefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
if [ -n "${QM_SERVER_LOG:-}" ]; then
  # Every request of every client, for counting them (slow).
  wineserver -d1 -p -f 2>"$QM_SERVER_LOG" & pids+=($!)
  sleep 1
else
  wineserver -p
fi
WINEDEBUG=-all wine wineboot -i >/dev/null 2>&1
x86_64-w64-mingw32-gcc -O2 -mwindows -o "$out/empty.exe" "$root/bench/baseline/empty_window_win32.c"
export QM_NS=$tag QM_EMPTY=$out/empty.exe QM_OUT=$out
# One program kept open in a session of its own holds the desktop process
# (explorer): a start measured after it pays only for itself, not for the
# desktop that killing the previous start's process group took with it.
WINEDEBUG=-all setsid ip netns exec "$tag" wine "$out/empty.exe" >/dev/null 2>&1 &
holder=$!
export QM_HOLDER=$holder
pids+=($holder)
sleep 8
"$@"
