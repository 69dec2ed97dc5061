#!/bin/sh
# Every program of the download imports only DLLs that Windows itself ships:
# the C and C++ runtimes and the thread library are linked in.
#   imports.sh OBJDUMP PROGRAM.exe...
set -u
objdump=$1
shift
status=0
for exe in "$@"; do
    names=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [ -n "$names" ] || { echo "imports: no imports read from $exe" >&2; status=1; }
    for dll in $names; do
        case $(echo "$dll" | tr 'A-Z' 'a-z') in
        kernel32.dll | user32.dll | gdi32.dll | shell32.dll | comctl32.dll | advapi32.dll | \
            ole32.dll | oleaut32.dll | iphlpapi.dll | msvcrt.dll | uxtheme.dll | shcore.dll | \
            comdlg32.dll | ws2_32.dll | version.dll) ;;
        *)
            echo "imports: $(basename "$exe") needs $dll, which Windows does not ship" >&2
            status=1
            ;;
        esac
    done
    echo "$(basename "$exe"):" $names
done
exit $status
