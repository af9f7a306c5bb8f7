#!/bin/sh
# The Wine prefixes of one test run: one for the tests' programs, and a copy for programs
# started with no display. The first program of a wineserver to open a window makes the
# desktop that all later ones share; made with no display, it has none for any of them.
#   prefix.sh create PREFIX HEADLESS  - makes both afresh, and starts PREFIX's wineserver for
#                                       the run, so that each program starts in well under
#                                       a second
#   prefix.sh end PREFIX HEADLESS     - ends their wineservers and whatever still runs there
set -eu
[ $# -eq 3 ] || { echo "usage: prefix.sh create|end PREFIX HEADLESS" >&2; exit 2; }
prefix=$2
headless=$3
stop() {
    for p in "$prefix" "$headless"; do
        [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null || true
    done
}
case "$1" in
create)
    stop
    rm -rf "$prefix" "$headless"
    # Wine's helper processes outlive wineboot: their output goes to the log, not to CTest,
    # which would wait for them.
    if ! WINEPREFIX=$prefix wineboot -i >"$prefix.log" 2>&1; then
        cat "$prefix.log" >&2
        exit 1
    fi
    # wineboot ran with no display: its helpers go, and the desktop with them.
    WINEPREFIX=$prefix wineserver -k
    cp -a "$prefix" "$headless"
    # Gone by itself a minute after the last program, should the run be cut short.
    WINEPREFIX=$prefix wineserver -p60 </dev/null >/dev/null 2>&1
    ;;
end)
    stop
    ;;
*)
    echo "usage: prefix.sh create|end PREFIX HEADLESS" >&2
    exit 2
    ;;
esac
