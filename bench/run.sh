#!/usr/bin/env bash
# Builds what is needed, then measures frame pacing and cost in a private Xvfb and then in a
# private headless sway: prints the tables and the micro-benchmarks, and writes
# docs/frame-intervals.png; what the program costs while the pointer moves fast; then the
# browser build's frames, first frame and bytes in Chromium and Firefox. Takes about fifteen
# minutes.
# BUILD_DIR picks the build folder (default build-bench); the Windows build under Wine
# is springchain.exe from a cross build in build-win, or SPRINGCHAIN_WINDOWS_EXE if set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test bench windows web browsers

build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target springchain bareGlx swapLog framePacing microBench \
    bareWayland waylandPacing unseenCpu wakeBench >/dev/null
# KWin's fake input for the wake-up bench, where plasma-wayland-protocols is found.
cmake --build "$build" -j"$(nproc)" --target kwinFakeInput >/dev/null 2>&1 || true
# The SDL2 peer of the unseen window's figures, where SDL2 is found.
cmake --build "$build" -j"$(nproc)" --target sdlPeer >/dev/null 2>&1 || true
sdl=$build/bench/sdlPeer
[ -x "$sdl" ] || sdl=""
exe=${SPRINGCHAIN_WINDOWS_EXE:-}
if [ -z "$exe" ]; then
    cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake >/dev/null
    cmake --build build-win -j"$(nproc)" >/dev/null
    exe=$PWD/build-win/springchain.exe
fi
# A prefix of the bench's own, kept between runs. Made with no display, so that no dialog
# shows anywhere; its wineserver is then ended, as the desktop it made has no display either.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
prefix=$(cd "$build" && pwd)/wine-prefix
if [ ! -f "$prefix/system.reg" ]; then
    rm -rf "$prefix"
    WINEPREFIX=$prefix DISPLAY= wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
fi
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

# framePacing and waylandPacing start their own Xvfb and headless sway (tests/probe).
out=$(mktemp -d)
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

echo "$(nproc) cores, load average $(cut -d" " -f1-3 /proc/loadavg), $(uname -sr), Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '?'), Xvfb, $(wine --version)"
echo
"$build/bench/framePacing" "$build/springchain" "$build/bench/bareGlx" \
    "$build/bench/libswapLog.so" "$out" "$(command -v wine)" "$exe" "$prefix"
echo

# The same on Wayland, on a headless sway with llvmpipe drawing for pixman and wayvnc giving
# its seat the pointer that the bench moves.
echo
echo "Wayland: sway $(sway --version | cut -d' ' -f3), headless, pixman; wayvnc $(dpkg-query -W -f='${Version}' wayvnc 2>/dev/null || echo '?')"
echo
"$build/bench/waylandPacing" "$build/springchain" "$build/bench/bareWayland" "$out"
echo

# What a window nobody sees costs, on X, under Wine and on sway, beside a plain SDL2 loop.
echo "A window nobody sees"
echo
"$build/bench/unseenCpu" "$build/springchain" "$build/bench/libswapLog.so" "$out" "$sdl" \
    "$(command -v wine)" "$exe" "$prefix"
echo

# What the program costs while the pointer moves fast, on X, on KWin and under Wine, beside the
# bare loops and SDL2. The programs and their display servers on the last four CPUs, the bench
# and its senders on the others, where there are enough.
echo "While the pointer moves fast"
cpus=()
[ "$(nproc)" -lt 8 ] || cpus=(--cpus "$(($(nproc) - 4))-$(($(nproc) - 1))")
wakeSdl=()
[ -z "$sdl" ] || wakeSdl=(--sdl "$sdl")
wakeWayland=()
[ ! -x "$build/bench/kwinFakeInput" ] ||
    wakeWayland=(--wayland "$build/bench/bareWayland" "$build/bench/kwinFakeInput")
"$build/bench/wakeBench" "${cpus[@]}" "$build/springchain" "$build/bench/bareGlx" \
    "$build/bench/libswapLog.so" "$out" "${wakeSdl[@]}" "${wakeWayland[@]}" \
    --wine "$(command -v wine)" "$exe" "$prefix"
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
echo
"$build/bench/microBench" --benchmark_min_time=0.5 2>&1 | grep -v '^\*\*\*WARNING'

# The browser build, run from a folder of the bench's own with the browser tests' node
# packages.
echo
web=build-web
emcmake cmake -S . -B "$web" >"$out/web-configure.log" 2>&1 || { cat "$out/web-configure.log" >&2; exit 1; }
cmake --build "$web" -j"$(nproc)" --target springchain >/dev/null
node=$build/web-bench
mkdir -p "$node/tests/web/lib" "$node/bench"
cp tests/web/package.json tests/web/package-lock.json "$node/tests/web/"
cp tests/web/lib/*.mjs tests/web/lib/*.js "$node/tests/web/lib/"
cp bench/webBench.mjs "$node/bench/"
# Without the npm registry there are no node packages to drive the browsers with: said, and
# the rest of the figures still printed.
if npm_log=$(cd "$node/tests/web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error 2>&1); then
    node "$node/bench/webBench.mjs" "$PWD/$web"
else
    echo "bench: no browser figures: npm ci could not install the node packages that drive the browsers:"
    grep -m3 -E 'ERR|error' <<<"$npm_log" | sed 's/^/    /' || true
fi

mkdir -p docs
gnuplot -e "data='$out/intervals.dat'; out='docs/frame-intervals.png'" bench/frame-intervals.gp
echo
echo "plot: docs/frame-intervals.png"
