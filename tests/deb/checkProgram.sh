#!/usr/bin/env bash
# What the X build is, as the loader sees it: it loads no GLUT, nor the input and video-mode
# libraries only GLUT needed, and defines no function of an X library, which would replace that
# library's own for every other library in the process. readelf reads a cross build too; ldd,
# where it can run the program's loader, adds what its libraries load.
# usage: checkProgram.sh PROGRAM
set -uo pipefail
program=$1
failed=0
fail() { echo "checkProgram: $*" >&2; failed=1; }

libraries=$(readelf -d "$program" | grep NEEDED) || { echo "checkProgram: readelf fails on $program" >&2; exit 1; }
libraries+=$'\n'$(ldd "$program" 2>/dev/null)
for lib in libglut libXi.so libXxf86vm; do
    grep -q "$lib" <<<"$libraries" && fail "$program loads $lib"
done
# Xlib's and its extensions' functions, GLX's and xcb's, defined (not UND) by the program.
defined=$(readelf --dyn-syms -W "$program" | awk '$4 == "FUNC" && $7 != "UND" {print $8}' |
    sed 's/@.*//' | grep -E '^(X[A-Z]|_X[A-Z]|glX|xcb_)' || true)
[ -z "$defined" ] || fail "$program defines X library functions: $(tr '\n' ' ' <<<"$defined")"
exit $failed
