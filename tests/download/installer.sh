#!/bin/sh
# The installer under Wine: a silent install puts the programs, the documents
# and the Start-menu folder in place, and the uninstaller takes them away.
# Then with the program running: both close it through its own unload and
# replace or remove it; with its file held by what they cannot close (a copy
# of another user), both change nothing and end with an error.
#   installer.sh QM_WINE SETUP.EXE FILE...
# QM_HOLD_FILE names the program that holds a file open.
set -u
wine=$1 setup=$2
shift 2
fail() { echo "installer: $*" >&2; exit 1; }

prefix=$("$wine" --prefix) || fail "no Wine prefix"
target="$prefix/drive_c/Program Files/Quillmere"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmere"
rm -rf "$target" "$menu"

"$wine" "Z:$setup" /S || fail "the installer failed"
for f in "$@" Uninstall.exe; do
    [ -f "$target/$f" ] || fail "no $f in Program Files\\Quillmere"
done
# The window's entry where the window is in the download, else the README's.
entry="README.lnk"
for f in "$@"; do [ "$f" = quillmere.exe ] && entry="Quillmere.lnk"; done
for lnk in "$entry" "Uninstall Quillmere.lnk"; do
    [ -f "$menu/$lnk" ] || fail "no $lnk in the Start menu: $(ls "$menu" 2>/dev/null)"
done
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere' \
    /v UninstallString >/dev/null 2>&1 || fail "not in the list of installed programs"

# The uninstaller copies itself away and returns at once; wait for it to
# take the folder and the Start-menu entries.
"$wine" "C:\\Program Files\\Quillmere\\Uninstall.exe" /S || fail "the uninstaller failed"
i=0
while { [ -e "$target" ] || [ -e "$menu" ]; } && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
[ ! -e "$target" ] || fail "Program Files\\Quillmere is still there: $(ls "$target")"
[ ! -e "$menu" ] || fail "the Start-menu folder is still there"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
i=0
while "$wine" reg query "$key" >/dev/null 2>&1; do
    [ $i -lt 50 ] || fail "still in the list of installed programs"
    sleep 0.1
    i=$((i + 1))
done
echo "installed and uninstalled: $*"

has_window=0
for f in "$@"; do [ "$f" = quillmere.exe ] && has_window=1; done
[ $has_window -eq 1 ] || exit 0
[ -n "${QM_HOLD_FILE:-}" ] || fail "QM_HOLD_FILE names no program"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
program='C:\Program Files\Quillmere\quillmere.exe'

# The installed program, shown (its trace says so).
start_copy() {
    QUILLMERE_TRACE=1 "$wine" "$program" </dev/null >/dev/null 2>"$1" &
    copy=$!
    i=0
    until grep -q '^shown 1' "$1" 2>/dev/null; do
        kill -0 $copy 2>/dev/null || fail "the installed program ended at once: $(tail -5 "$1")"
        [ $i -lt 600 ] || fail "the installed program showed no window: $(tail -5 "$1")"
        sleep 0.1
        i=$((i + 1))
    done
}
# It ended with 0 through the window's own unload, which takes the tray icon.
closed_by() {
    i=0
    while kill -0 $copy 2>/dev/null; do
        [ $i -lt 150 ] || fail "$2 left the program running: $(tail -5 "$1")"
        sleep 0.1
        i=$((i + 1))
    done
    wait $copy
    code=$?
    [ $code -eq 0 ] || fail "$2 ended the running program with $code: $(tail -5 "$1")"
    grep -q '^unload' "$1" || fail "$2 ended the running program without its unload: $(tail -5 "$1")"
}
gone() {
    i=0
    while [ -e "$target" ] && [ $i -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    [ ! -e "$target" ] || fail "$1: Program Files\\Quillmere is still there: $(ls "$target")"
}

"$wine" "Z:$setup" /S || fail "the installer failed"
# A copy from elsewhere (the zip) beside the installed one: left alone.
other="$prefix/drive_c/QuillmereZip"
mkdir -p "$other"
cp "$target/quillmere.exe" "$other/"
QUILLMERE_TRACE=1 "$wine" 'C:\QuillmereZip\quillmere.exe' </dev/null >/dev/null 2>"$scratch/other.trace" &
other_copy=$!
start_copy "$scratch/upgrade.trace"
echo old >"$target/README.md"
"$wine" "Z:$setup" /S || fail "the installer over the running program failed"
closed_by "$scratch/upgrade.trace" "the installer"
kill -0 $other_copy 2>/dev/null || fail "the installer closed a copy from another folder"
grep -q '^unload' "$scratch/other.trace" && fail "the installer unloaded a copy from another folder"
kill $other_copy
wait $other_copy 2>/dev/null
rm -rf "$other"
[ "$(cat "$target/README.md")" != old ] || fail "the installer over the running program kept the old files"
for f in "$@"; do
    [ -f "$target/$f" ] || fail "no $f after the installer over the running program"
done

start_copy "$scratch/uninstall.trace"
"$wine" "C:\\Program Files\\Quillmere\\Uninstall.exe" /S || fail "the uninstaller failed"
closed_by "$scratch/uninstall.trace" "the uninstaller"
gone "the uninstaller with the program running"
echo "closed the running program: installed over it and uninstalled"

# Held by what neither can close: each stops, says so, ends with an error
# and leaves every file and the entry in the list of programs as they were.
# In a folder without blanks: the uninstaller gives its own exit code only
# when run in place (_?=), whose folder must not be quoted.
held='C:\QuillmereHeld'
target="$prefix/drive_c/QuillmereHeld"
"$wine" "Z:$setup" /S "/D=$held" || fail "the installer failed in $held"
echo old >"$target/README.md"
touch "$scratch/hold"
"$wine" "Z:$QM_HOLD_FILE" "$held\quillmere.exe" "Z:$scratch/hold" "Z:$scratch/ready" &
holder=$!
i=0
until [ -e "$scratch/ready" ]; do
    kill -0 $holder 2>/dev/null || fail "the file could not be held"
    [ $i -lt 300 ] || fail "the file was not held in time"
    sleep 0.1
    i=$((i + 1))
done
if "$wine" "Z:$setup" /S "/D=$held"; then fail "the installer over a held program reported success"; fi
[ "$(cat "$target/README.md")" = old ] || fail "the installer over a held program changed the files"
if "$wine" "$held\Uninstall.exe" /S "_?=$held"; then
    fail "the uninstaller of a held program reported success"
fi
for f in "$@" Uninstall.exe; do
    [ -f "$target/$f" ] || fail "the uninstaller of a held program removed $f"
done
[ "$(cat "$target/README.md")" = old ] || fail "the uninstaller of a held program changed the files"
"$wine" reg query "$key" /v UninstallString >/dev/null 2>&1 ||
    fail "the uninstaller of a held program took its entry away"
rm -f "$scratch/hold"
wait $holder
"$wine" "$held\Uninstall.exe" /S || fail "the uninstaller failed"
gone "the uninstaller once the file was free"
echo "held program: installer and uninstaller stopped and changed nothing"
