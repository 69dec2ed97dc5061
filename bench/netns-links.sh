#!/usr/bin/env bash
# A network namespace with N interfaces for the table-read benchmark:
# loopback, then veth pairs (and one dummy when N - 1 is odd), all up.
#   netns-links.sh create NAME N
#   netns-links.sh delete NAME
set -euo pipefail

usage() { echo "usage: $0 create NAME N | delete NAME" >&2; exit 2; }

case "${1:-}" in
  create)
    [ $# -eq 3 ] && [[ $3 =~ ^[0-9]+$ ]] && [ "$3" -ge 1 ] || usage
    name=$2 n=$3
    ip netns add "$name"
    batch=$(mktemp)
    trap 'rm -f "$batch"' EXIT
    {
      echo "link set lo up"
      pairs=$(( (n - 1) / 2 ))
      for ((i = 0; i < pairs; i++)); do
        echo "link add qa$i type veth peer name qb$i"
        echo "link set qa$i up"
        echo "link set qb$i up"
      done
      if (( (n - 1) % 2 )); then
        echo "link add qd0 type bridge"
        echo "link set qd0 up"
      fi
    } >"$batch"
    ip -n "$name" -batch "$batch"
    echo "$name: $(ip -n "$name" -o link | wc -l) interfaces"
    ;;
  delete)
    [ $# -eq 2 ] || usage
    ip netns del "$2"
    ;;
  *)
    usage
    ;;
esac
