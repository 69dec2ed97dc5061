#!/bin/sh
# The installer under Wine: a silent install puts the programs, the documents
# and the Start-menu folder in place, and the uninstaller takes them away.
#   installer.sh QM_WINE SETUP.EXE FILE...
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
