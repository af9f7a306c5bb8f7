#!/usr/bin/env bash
# Remakes docs/window.png: the real window under a private Xvfb, the chain hanging below a
# pointer that has come to rest. Needs xvfb, xdotool, x11-apps (xwd) and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target springchain >/dev/null

fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 400x300x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$fdfile")"

build/springchain >/dev/null &
program=$!
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    window=$(xwininfo -root -children | awk '/200x200/ {print $1; exit}')
    [ -n "$window" ] && break
    sleep 0.05
done
xdotool windowmove "$window" 0 0
sleep 0.5
# The pointer comes to rest over the window and the chain settles below it.
xdotool mousemove 110 62
sleep 2
mkdir -p docs
xwd -silent -id "$window" | convert xwd:- docs/window.png
kill "$program"
echo "wrote docs/window.png"
