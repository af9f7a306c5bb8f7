#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The end-to-end tests
# start their own virtual X server, so no display is needed.
# env: TEST_SH_LEAVE_OUT_ARM64=WHY  leave out the arm64 suite, saying WHY (CI on a small machine
#      that has just run it)
set -euo pipefail
cd "$(dirname "$0")"
# Wine runs the x86-64 Windows build on amd64 alone: elsewhere (a Raspberry Pi, an Arm laptop)
# that build and its tests are left out, and said so, here and at the end.
machine=$(dpkg --print-architecture)
purposes=(build test sanitize web browsers)
windowsSkipped=
arm64Skipped=
if [ "$machine" = amd64 ]; then
    purposes+=(windows)
    if [ -n "${TEST_SH_LEAVE_OUT_ARM64:-}" ]; then
        arm64Skipped="test.sh: the arm64 suite under qemu did not run: $TEST_SH_LEAVE_OUT_ARM64"
        echo "$arm64Skipped" >&2
    else
        purposes+=(arm64)
    fi
else
    windowsSkipped="test.sh: the Windows build and its tests under Wine did not run: Wine runs that x86-64 program on amd64 only, and this machine is $machine"
    echo "$windowsSkipped" >&2
fi
scripts/install-deps.sh "${purposes[@]}"
jobs=$(nproc)
version=$(sed -n 's/^project(springchain VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The browser build, with its probe page: the Linux build's tests run it in Chromium and
# Firefox.
emcmake cmake -S . -B build-web -DBUILD_TESTING=ON
cmake --build build-web -j"$jobs"
# The browser tests drive the browsers through npm packages (tests/web/package-lock.json).
# Where the npm registry cannot be reached they cannot run: that is said, here and at the end.
web=(-DSPRINGCHAIN_WEB_DIR="$PWD/build-web")
webSkipped=
if ! npmPing=$(npm ping 2>&1); then
    web=(-DSPRINGCHAIN_WEB_DIR=)
    webSkipped="test.sh: the browser tests did not run: the npm registry cannot be reached for their packages (npm ping: $(grep -m1 -E 'error (errno|code)|ERR' <<<"$npmPing" || echo failed))"
    echo "$webSkipped" >&2
    # CI's own machine reaches the registry: there a skip would hide a fault.
    [ -z "${CI:-}" ] || exit 1
fi
windows=(-DSPRINGCHAIN_WINDOWS_EXE= -DSPRINGCHAIN_WINDOWS_ZIP=)
[ -n "$windowsSkipped" ] || windows=(-DSPRINGCHAIN_WINDOWS_EXE="$PWD/build-win/springchain.exe"
    -DSPRINGCHAIN_WINDOWS_ZIP="$PWD/build-win/springchain-$version-win64.zip")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "${windows[@]}" "${web[@]}"
cmake --build build -j"$jobs"
# The Windows build, cross-compiled: the end-to-end and fault tests run it under Wine too, and
# its zip is checked.
if [ -z "$windowsSkipped" ]; then
    cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
    cmake --build build-win -j"$jobs"
    (cd build-win && cpack -G ZIP >/dev/null)
fi
ctest --test-dir build --output-on-failure -j"$jobs"

# The arm64 build, cross-compiled, and its whole suite under qemu, a CTest run of its own. The
# Windows and browser tests are left out: they test those builds, which do not change with it.
if [ "$machine" = amd64 ] && [ -z "$arm64Skipped" ]; then
    cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build build-arm64 -j"$jobs"
    echo "test.sh: the arm64 suite under qemu; the Windows and browser tests are the amd64 run's alone"
    # Under qemu a program takes half a core or more where natively it takes a twentieth: fewer
    # tests at once, or the timed ones (frames per second, an end within a second) starve; and
    # on a machine busy with other work one can still starve, so a failed test gets a second
    # run, which a real fault fails too.
    ctest --test-dir build-arm64 --output-on-failure -j"$((jobs * 2 / 5 > 2 ? jobs * 2 / 5 : 2))" \
        --repeat until-pass:2
fi

# Again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, built with
# Clang, so that both compilers build everything. A folder of its own: CMake drops the other
# settings of a build folder whose compiler changes.
cmake -S . -B build-clang-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=ON -DSANITIZE=ON
cmake --build build-clang-asan -j"$jobs"
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-clang-asan --output-on-failure -j"$jobs"
[ -z "$webSkipped" ] || echo "$webSkipped" >&2
[ -z "$windowsSkipped" ] || echo "$windowsSkipped" >&2
[ -z "$arm64Skipped" ] || echo "$arm64Skipped" >&2
