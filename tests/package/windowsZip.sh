#!/usr/bin/env bash
# The Windows zip as a user gets it: one folder holding exactly the program, its README and
# its licence; the program with no DLL of MinGW's beside it, the project's icon and its
# version in its resources, as Explorer shows them, and its manifest. Says every difference,
# then fails.
#   windowsZip.sh ZIP VERSION ICON LICENSE
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: windowsZip.sh ZIP VERSION ICON LICENSE" >&2; exit 2; }
zip=$1 version=$2 icon=$3 license=$4
folder=springchain-$version-win64
failed=0
fail() { echo "windowsZip: $*" >&2; failed=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort) || { echo "windowsZip: cannot list $zip" >&2; exit 1; }
expected=$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/springchain.exe")
[ "$files" = "$expected" ] || fail "the zip holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"
unzip -q "$zip" -d "$work" || exit 1
exe=$work/$folder/springchain.exe
[ -f "$exe" ] || { echo "windowsZip: no $folder/springchain.exe" >&2; exit 1; }

# Text for Notepad: CRLF line ends, and the licence's words unchanged.
for text in README.txt LICENSE.txt; do
    [ -f "$work/$folder/$text" ] && ! grep -q $'[^\r]$' "$work/$folder/$text" ||
        fail "$text has lines that do not end in CRLF"
done
tr -d '\r' <"$work/$folder/LICENSE.txt" | cmp -s - "$license" || fail "LICENSE.txt is not $license"

# Only Windows' own DLLs.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort)
for dll in $dlls; do
    case $dll in
    kernel32.dll | user32.dll | gdi32.dll | opengl32.dll | winmm.dll | msvcrt.dll) ;;
    *) fail "springchain.exe needs $dll" ;;
    esac
done

# The icon: group 1, image for image the project's .ico (the extracted file may carry padding
# after the last image).
resources=$(wrestool -l "$exe")
echo "$resources"
grep -q -- '--type=14 --name=1 ' <<<"$resources" || fail "no icon group 1"
wrestool -x --type=14 --name=1 "$exe" >"$work/icon.ico" 2>/dev/null
cmp -s -n "$(stat -c %s "$icon")" "$work/icon.ico" "$icon" || fail "icon group 1 is not $icon"

# The manifest, which has Windows leave the drawing to the program at every display scale.
wrestool -x --raw --type=24 --name=1 "$exe" 2>/dev/null | grep -q '>PerMonitorV2, PerMonitor<' ||
    fail "no manifest 1 asking for per-monitor DPI awareness"

# The version, in figures and in words.
rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null | sed -n '/VERSIONINFO/,$p')
IFS=. read -r major minor patch <<<"$version"
missing=
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
    "VALUE \"ProductName\", \"springchain\"" "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"springchain.exe\"" \
    "VALUE \"LegalCopyright\", \"Copyright (c) .*MIT License"; do
    grep -q -- "^ *$line" <<<"$rc" || missing+=$'\n'"$line"
done
[ -z "$missing" ] || fail "the version resource lacks$missing"$'\n'"in"$'\n'"${rc:-(no version resource)}"
exit $failed
