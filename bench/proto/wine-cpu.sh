#!/usr/bin/env bash
# Inside bench/proto/wine-session.sh: the CPU of two builds of quillmere.exe,
# each shown and hidden (by its own Hide button), beside the idle empty
# window, all measured in the same windows with traffic moving on loopback.
#   bench/proto/wine-session.sh bench/proto/wine-cpu.sh OLD.exe NEW.exe [WINDOWS [SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
old=$1 new=$2 count=${3:-6} seconds=${4:-10}
pids=()
trap 'for p in "${pids[@]}"; do kill -- -"$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done' EXIT
start() { setsid ip netns exec "$QM_NS" wine "$1" >/dev/null 2>&1 & echo $!; }
# Starts one, hides it with its Hide button, echoes its pid.
hidden() {
  local pid wid w before
  before=$(xdotool search --name "^Network Interfaces Information$" 2>/dev/null | sort)
  pid=$(start "$1")
  for _ in $(seq 100); do
    wid=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name "^Network Interfaces Information$" 2>/dev/null | sort) | head -1)
    [ -n "$wid" ] && break
    sleep 0.2
  done
  sleep 2
  w=$(xdotool getwindowgeometry "$wid" | awk -F'[ x]+' '/Geometry/ { print $3 }')
  xdotool mousemove --window "$wid" $(( (5160 + 607) * w / 6480 )) $(( (240 + 187) * w / 6480 )) click 1
  sleep 1
  xwininfo -id "$wid" | grep -q "IsViewable" && echo "the Hide button did not hide the window" >&2
  echo "$pid"
}
oh=$(hidden "$old"); pids+=($oh)
nh=$(hidden "$new"); pids+=($nh)
os=$(start "$old"); pids+=($os)
ns=$(start "$new"); pids+=($ns)
sleep 5
ip netns exec "$QM_NS" python3 "$root/bench/measure.py" traffic 100000 & pids+=($!)
python3 "$root/bench/measure.py" together "$QM_OUT/cpu.jsonl" 4 moving "$count" "$seconds" \
  old_shown="$os" new_shown="$ns" old_hidden="$oh" new_hidden="$nh" empty="$QM_HOLDER"
python3 - "$QM_OUT/cpu.jsonl" <<'PY'
import json, statistics, sys
r = json.loads(open(sys.argv[1]).readline())
def spread(v):
    return f"{statistics.median(v):.3f} [{min(v):.3f}-{max(v):.3f}]"
n = len(r["cpu"]["empty"])
print(f"CPU % of the process, median [min-max] of {n} windows taken at once")
for name in ("old_shown", "new_shown", "old_hidden", "new_hidden", "empty"):
    print(f"  {name:<11} {spread(r['cpu'][name]):>26}   RSS {r['rss'][name]:.1f} MiB")
for a, b in (("new_shown", "old_shown"), ("new_hidden", "old_hidden")):
    ratios = [x / y for x, y in zip(r["cpu"][a], r["cpu"][b]) if y > 0]
    if ratios:
        print(f"  {a} / {b}: {spread(ratios)} window by window")
PY
