#!/usr/bin/env bash
# The churn of the end-to-end tests for a long time (default an hour), with
# the program's resident size at the start and at the end.
#   tests/e2e/soak.sh [SECONDS]
# QUILLMERE names the program to run (default: build/app/quillmere).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-3600}
program=${QUILLMERE:-$root/build/app/quillmere}
if [ ! -x "$program" ]; then
  echo "no program at $program: build it first (./build.sh run, or ./build.sh test) or set QUILLMERE" >&2
  exit 2
fi
logs=$(mktemp -d /tmp/qm-soak-XXXXXX)
echo "trace in $logs/e2e-churn.trace"
exec python3 "$here/churn.py" --program "$program" --seconds "$seconds" --logs "$logs"
