#!/bin/sh
# The Wine prefixes of one test run: one for the tests' programs, a copy for programs started
# with no display, and a copy at each display scale the tests try. The first program of a
# wineserver to open a window makes the desktop that all later ones share; made with no
# display, it has none for any of them.
#   prefix.sh create PREFIX HEADLESS [DPI...]  - makes them afresh, PREFIX-DPIdpi with Windows'
#                                                display set to DPI dots per inch (96 is 100 %),
#                                                and starts the wineservers of those with a
#                                                display for the run, so that each program
#                                                starts in well under a second
#   prefix.sh end PREFIX HEADLESS [DPI...]     - ends their wineservers and whatever still runs
#                                                there
set -eu
usage="usage: prefix.sh create|end PREFIX HEADLESS [DPI...]"
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
action=$1
prefix=$2
headless=$3
shift 3
scaled=
for dpi in "$@"; do
    scaled="$scaled $prefix-${dpi}dpi"
done
# Debian's Wine keeps a prefix's server socket in a folder it makes in the temporary one, names
# it in the prefix's file "wineserver", and leaves it behind: a new one for each new prefix.
serverFolder() {
    name=$(cat "$1/wineserver" 2>/dev/null) || return 1
    case $name in
    wine-??????) echo "${TMPDIR:-/tmp}/$name" ;;
    *) return 1 ;;
    esac
}
stop() {
    folders=
    for p in "$prefix" "$headless" $scaled; do
        [ -d "$p" ] || continue
        WINEPREFIX=$p wineserver -k 2>/dev/null || true
        folder=$(serverFolder "$p") && folders="$folders $folder"
    done
    # Once every server has ended: the copies share their original's folder.
    [ -z "$folders" ] || rm -rf $folders
}
# A prefix is some 700 MB, nearly all of it files no program writes: a copy links to those, and
# has files of its own only for what Wine writes (the registry, its update stamp).
copy() {
    cp -al "$1" "$2"
    for f in "$1"/*.reg "$1"/.update-timestamp; do
        [ -f "$f" ] && cp --remove-destination -p "$f" "$2/"
    done
}
case "$action" in
create)
    stop
    rm -rf "$prefix" "$headless" $scaled
    # Wine's helper processes outlive wineboot: their output goes to the log, not to CTest,
    # which would wait for them.
    if ! WINEPREFIX=$prefix wineboot -i >"$prefix.log" 2>&1; then
        cat "$prefix.log" >&2
        exit 1
    fi
    # wineboot ran with no display: its helpers go, and the desktop with them.
    WINEPREFIX=$prefix wineserver -k
    copy "$prefix" "$headless"
    # Where Windows keeps the setting, read by each program as it starts. Saved once the
    # prefix's wineserver has ended.
    for dpi in "$@"; do
        p=$prefix-${dpi}dpi
        copy "$prefix" "$p"
        if ! WINEPREFIX=$p wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
            /t REG_DWORD /d "$dpi" /f >"$p.log" 2>&1; then
            cat "$p.log" >&2
            exit 1
        fi
        WINEPREFIX=$p wineserver -w
    done
    # Gone by itself a minute after the last program, should the run be cut short.
    for p in "$prefix" $scaled; do
        WINEPREFIX=$p wineserver -p60 </dev/null >/dev/null 2>&1
    done
    ;;
end)
    stop
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
