#!/usr/bin/env bash
# Builds what is needed, then measures frame pacing and cost in a private Xvfb: prints the
# table and the micro-benchmarks, and writes docs/frame-intervals.png. Takes about two
# minutes. BUILD_DIR picks the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test bench

build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target springchain bareGlx swapLog framePacing microBench >/dev/null

out=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$out/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$out/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
[ -s "$out/display" ] || { echo "bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$out/display")

echo "$(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg), $(uname -sr), Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '?'), Xvfb"
echo
"$build/bench/framePacing" "$build/springchain" "$build/bench/bareGlx" \
    "$build/bench/libswapLog.so" "$out"
echo
"$build/bench/microBench" --benchmark_min_time=0.5 2>&1 | grep -v '^\*\*\*WARNING'

mkdir -p docs
gnuplot -e "data='$out/intervals.dat'; out='docs/frame-intervals.png'" bench/frame-intervals.gp
echo
echo "plot: docs/frame-intervals.png"
