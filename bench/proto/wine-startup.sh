#!/usr/bin/env bash
# Inside bench/proto/wine-session.sh: start-up to the mapped window of two
# builds of quillmere.exe and of the empty window, each pair started in turns
# (bench/startup.py, which swaps the order every pair), after one program
# keeps the desktop process up (see wine-session.sh).
#   bench/proto/wine-session.sh bench/proto/wine-startup.sh OLD.exe NEW.exe [PAIRS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
old=$1 new=$2 pairs=${3:-15}
row() {
  local q e r
  IFS=$'\t' read -r q e r < <(python3 "$root/bench/startup.py" --times "$pairs" --netns "$QM_NS" \
    -- wine "$2" --vs wine "$3")
  printf '%-16s %24s %24s %20s   load %s\n' "$1" "$q" "$e" "$r" "$(cut -d' ' -f1 /proc/loadavg)"
}
printf '%-16s %24s %24s %20s\n' "" "first, ms" "second, ms" "first / second"
row "new / empty" "$new" "$QM_EMPTY"
row "old / empty" "$old" "$QM_EMPTY"
row "new / old" "$new" "$old"
