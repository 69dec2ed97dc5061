#!/usr/bin/env bash
# Start-up to the mapped window of two builds at N links, started in turns
# (bench/startup.py --vs), each with and without a session bus. Needs root.
#   bench/proto/startup-sbs.sh OLD NEW [LINKS [TIMES]]
# Prints, per bus case: NEW's and OLD's medians [min-max] in ms and NEW / OLD
# pair by pair.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
[ $# -ge 2 ] || { echo "usage: $0 OLD NEW [LINKS [TIMES]]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root for its network namespace" >&2; exit 1; }
old=$(realpath "$1") new=$(realpath "$2") links=${3:-3000} times=${4:-15}
ns=qm-ssbs-$$
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  ip netns del "$ns" 2>/dev/null || true
}
trap cleanup EXIT
bash "$root/bench/netns-links.sh" create "$ns" "$links" >/dev/null
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r dnum <&3
export DISPLAY=:$dnum
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
tint2 >/dev/null 2>&1 & pids+=($!)
sleep 2
info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
bus=$(sed -n 1p <<<"$info")
pids+=("$(sed -n 2p <<<"$info")")
printf '%8s %-8s %24s %24s %20s\n' links bus new old "new / old pair by pair"
for how in with without; do
  if [ "$how" = with ]; then export DBUS_SESSION_BUS_ADDRESS=$bus; else unset DBUS_SESSION_BUS_ADDRESS; fi
  IFS=$'\t' read -r n o r < <(python3 "$root/bench/startup.py" --times "$times" --netns "$ns" \
    -- "$new" --vs "$old")
  printf '%8s %-8s %24s %24s %20s   load %s\n' "$links" "$how" "$n" "$o" "$r" "$(cut -d' ' -f1 /proc/loadavg)"
done
