#!/usr/bin/env bash
# Two builds of the program at N links, hidden and shown, beside the floor (a
# /proc/net/dev reader at 5 Hz), with traffic, measured in turns in one run
# (each alone while the others are stopped), so that a shared machine's load
# falls on all alike. Needs root (a network namespace).
#   bench/proto/window-refresh-sbs.sh OLD NEW [LINKS [ROUNDS]]
# Prints each program's CPU % and its ratio to the floor round by round:
# median [min-max].
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source "$root/bench/proto/desktop.sh"
[ $# -ge 2 ] || { echo "usage: $0 OLD NEW [LINKS [ROUNDS]]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root for its network namespace" >&2; exit 1; }
old=$(realpath "$1") new=$(realpath "$2") links=${3:-1000} rounds=${4:-7}
measure="python3 $root/bench/measure.py"
ns=qm-wsbs-$$
out=$(mktemp /tmp/qm-wsbs.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  ip netns del "$ns" 2>/dev/null || true
  rm -f "$out"
}
trap cleanup EXIT

bash "$root/bench/netns-links.sh" create "$ns" "$links" >/dev/null

# Each program on a display of its own: on one shared display the second
# program hidden cost 1.1-1.25x the first, whichever build it was.
# As bench/run starts them: hidden is minimized into the tray once mapped.
# The program's pid is left in $started.
start() {
  local prog=$1 how=$2 pid
  qm_display
  ip netns exec "$ns" "$prog" >/dev/null 2>&1 & pid=$!; pids+=($pid)
  timeout 30 xdotool search --sync --pid "$pid" --name "Network Interfaces Information" >/dev/null 2>&1
  if [ "$how" = hidden ]; then
    sleep 1
    xdotool search --pid "$pid" --name "Network Interfaces Information" windowminimize >/dev/null 2>&1 || true
  fi
  started=$pid
}
start "$old" hidden; oh=$started
start "$new" hidden; nh=$started
start "$old" shown; os=$started
start "$new" shown; nw=$started
ip netns exec "$ns" $measure floor & fl=$!; pids+=($fl)
ip netns exec "$ns" $measure traffic 100000 & pids+=($!)
sleep 4
$measure turns "$out" "$links" moving "$rounds" 2 old-hidden="$oh" new-hidden="$nh" \
  old-shown="$os" new-shown="$nw" floor="$fl"
python3 - "$out" <<'PY'
import json, statistics, sys
run = json.loads(open(sys.argv[1]).readline())
cpu = run["cpu"]
def spread(v, d):
    return f"{statistics.median(v):.{d}f} [{min(v):.{d}f}-{max(v):.{d}f}]"
print(f"{run['links']} links, {len(cpu['floor'])} rounds, load {run['load']}")
for name in ["old-hidden", "new-hidden", "old-shown", "new-shown", "floor"]:
    ratios = [a / b for a, b in zip(cpu[name], cpu["floor"]) if b > 0]
    print(f"{name:<11} CPU % {spread(cpu[name], 3):>24}   / floor {spread(ratios, 2)}")
for what in ["hidden", "shown"]:
    r = [b / a for a, b in zip(cpu["old-" + what], cpu["new-" + what]) if a > 0]
    print(f"new / old {what:<7} {spread(r, 2)}")
PY
