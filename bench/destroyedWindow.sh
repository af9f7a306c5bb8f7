#!/usr/bin/env bash
# The destroyed-window stress test under load: 1000 tries, 12 programs at once, beside 4 busy
# loops. Prints how many ended within 10 s, how many the 5 s bound on exit handling had to
# end, and the longest ending. Takes a few minutes.
# BUILD_DIR picks a build folder configured with -DBUILD_TESTING=ON (default build); TRIES,
# AT_ONCE and BUSY_LOOPS change the figures above.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" -j6 --target destroyedWindowTests >/dev/null
busy=()
for _ in $(seq "${BUSY_LOOPS:-4}"); do
    (while :; do :; done) &
    busy+=($!)
done
trap 'kill "${busy[@]}"' EXIT
DESTROYED_WINDOW_TRIES=${TRIES:-1000} DESTROYED_WINDOW_AT_ONCE=${AT_ONCE:-12} \
    "$build/tests/stress/destroyedWindowTests" --gtest_brief=1
