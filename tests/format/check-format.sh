#!/bin/sh
# Every tracked C++ file laid out as the committed .clang-format says.
# Usage: check-format.sh SOURCE_DIR
cd "$1" || exit 1
if ! command -v clang-format >/dev/null 2>&1; then
  echo "skipped: no clang-format on PATH"
  exit 77
fi
git="git -c safe.directory=$PWD"
if ! $git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $PWD is no git checkout, so there is no list of tracked files"
  exit 77
fi
$git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
