#!/bin/sh
# The desktop entry as the desktop's menus read it: valid, and not even a hint.
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing"; exit 77; }
out=$(desktop-file-validate "$1" 2>&1)
status=$?
[ -n "$out" ] && printf '%s\n' "$out"
[ "$status" -eq 0 ] && [ -z "$out" ]
