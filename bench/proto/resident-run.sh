#!/usr/bin/env bash
# Resident size of the shown window after QM_RESIDENT_SECONDS (default 60)
# with its counters moving, against the empty Qt window of bench/baseline,
# mapping by mapping (bench/proto/resident.py), in rounds; at the same time
# both again with bench/proto/release_pages preloaded (each lets go of its
# start-up pages five seconds in), and, given QM_RESIDENT_BEFORE (another
# build's quillmere, or "env VAR=value PROGRAM"), the program against it.
#   bench/proto/resident-run.sh [BUILD]     (BUILD: default build-bench)
# Needs root (a network namespace of its own), Xvfb, openbox, tint2, dbus.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source "$root/bench/proto/desktop.sh"
build=${1:-$root/build-bench}
rounds=${QM_RESIDENT_ROUNDS:-5}
seconds=${QM_RESIDENT_SECONDS:-60}
out=$(mktemp -d /tmp/qm-resident.XXXXXX)
ns=qm-resident-$$
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  ip netns del "$ns" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

bash "$root/bench/netns-links.sh" create "$ns" 4 >/dev/null
qm_display
qm_bus
export DBUS_SESSION_BUS_ADDRESS=$bus_address

proto=$root/bench/proto/release_pages
g++ -std=c++20 -O2 -fPIC -shared -pthread -I"$proto" "$proto/ResidentPages.cpp" "$proto/Preload.cpp" \
  -o "$out/release_pages.so"
released="env LD_PRELOAD=$out/release_pages.so"

ip netns exec "$ns" python3 "$root/bench/measure.py" traffic $((rounds * (seconds + 10) + 60)) & pids+=($!)
resident="python3 $root/bench/proto/resident.py --rounds $rounds --seconds $seconds --netns $ns"
$resident -- "$build/app/quillmere" --vs "$build/bench/baseline/bench_empty_window" >"$out/plain" 2>"$out/plain.log" &
a=$!; pids+=($a)
$resident -- $released "$build/app/quillmere" --vs $released "$build/bench/baseline/bench_empty_window" \
  >"$out/released" 2>"$out/released.log" &
b=$!; pids+=($b)
waited=("$a" "$b")
if [[ -n ${QM_RESIDENT_BEFORE:-} ]]; then
  $resident -- "$build/app/quillmere" --vs $QM_RESIDENT_BEFORE >"$out/before" 2>"$out/before.log" &
  waited+=($!); pids+=($!)
fi
wait "${waited[@]}"
printf '%s\n' "quillmere (A) against the empty Qt window (B), $seconds s, counters moving, $rounds rounds"
cat "$out/plain"
printf '\n%s\n' "both letting go of their start-up pages: quillmere (A) against the empty Qt window (B)"
cat "$out/released"
if [[ -n ${QM_RESIDENT_BEFORE:-} ]]; then
  printf '\n%s\n' "quillmere (A) against $QM_RESIDENT_BEFORE (B)"
  cat "$out/before"
fi
printf '\n%s\n' "load $(cut -d' ' -f1-3 /proc/loadavg)"
