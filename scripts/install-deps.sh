#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that are missing for the given purposes:
#   build  - compile the program, for X and Wayland (wayland-scanner is in libwayland-bin;
#            zlib reads the icon's PNGs into the X window's icon; libXext's XSync counter lets
#            an X window manager resize the window in step with its frames; libopengl-dev is
#            GLVND's libOpenGL, which the program links;
#            libegl-mesa0 is Mesa's EGL, libdecor's cairo plugin draws the title bar where the
#            compositor leaves that to the program)
#   test   - also build and run the tests and benchmarks (GoogleTest, Google Benchmark, a
#            virtual X server and headless Wayland compositors, GNOME's and KDE Plasma's among
#            them, the X window managers of desktops, input and pixel tools, and the Debian
#            package's checkers)
#   sanitize - Clang with its sanitizer runtimes, which clang alone does not bring, and
#            llvm-symbolizer (llvm), which the leak check needs to match its suppressions
#            without a warning on stderr
#   bench  - also plot the benchmarks' figures, and build the plain SDL2 loop that an unseen
#            window's cost is compared with
#   windows - cross-build springchain.exe with MinGW-w64 and run it under Wine, whose OpenGL
#            reaches Mesa through the system's libGL (not brought without recommends); check
#            its zip (icoutils, unzip)
#   web    - build the web page with Emscripten and serve it (Python's web server)
#   browsers - Chromium, Firefox and npm, which the browser tests and benchmark drive the page with
#   icons  - remake the icon's PNGs and .ico from its drawing (scripts/icons.sh)
#   package - make the Debian package (scripts/package.sh deb): cpack's DEB generator works out
#            its dependencies with dpkg-shlibdeps, which needs file to find the binaries
#   wayland - a headless sway to try the program's Wayland window in without a desktop
#   arm64  - cross-build for 64-bit Arm (cmake/aarch64-linux-gnu.cmake) and run that build and
#            its tests here under qemu: the cross compiler, the build's and tests' libraries as
#            :arm64 (Debian's arm64 architecture is added to dpkg for them), pkgconf:arm64 for
#            aarch64-linux-gnu-pkg-config, arm64 Mesa, and qemu-user-static, which this
#            registers with the kernel's binfmt_misc unless it already is (see docs/arm64.md)
# ./test.sh wants build test sanitize windows web browsers: it tests the Windows build under
# Wine and the page too.
set -euo pipefail

build=(g++ make cmake pkg-config libgl-dev libopengl-dev libglx-dev libx11-dev libxext-dev libgl1-mesa-dri
    libwayland-dev libwayland-bin wayland-protocols libegl-dev libegl-mesa0 libxkbcommon-dev
    libdecor-0-dev libdecor-0-plugin-1-cairo zlib1g-dev)
test=(libgtest-dev libbenchmark-dev libxtst-dev libxdamage-dev xvfb xauth)
# The X-Resource extension's client library: a test counts the program's X connections.
test+=(libxres-dev)
# xrdb, which the scale tests set the desktop's Xft.dpi with as a desktop does.
test+=(x11-xserver-utils)
# The package test makes the Debian package and checks it as apt, a desktop and lintian see it.
test+=(dpkg-dev file lintian desktop-file-utils appstream)
# xprop reads the X window's properties as a window manager's author would.
test+=(x11-utils)
# sway with wayvnc's input and grim's pictures; weston for the decorations the program draws,
# its screenshots converted by ImageMagick.
test+=(sway wayvnc grim weston imagemagick)
# GNOME's compositor, nested in an Xvfb, on a session bus of its own (dbus-run-session).
test+=(mutter dbus-daemon)
# KDE Plasma's compositor, nested in an Xvfb the same way, with the Breeze title bar it draws
# and the icon theme every Plasma desktop has, which puts the window's icon in that title bar.
test+=(kwin-wayland kwin-style-breeze breeze-icon-theme)
# KWin's fake input protocol, through which the touch tests put a finger on KWin's seat.
test+=(plasma-wayland-protocols)
# The X window managers of the desktops people have, on the Xvfb: openbox, Xfce's xfwm4 (its
# settings daemon, xfconfd, comes with it), mutter (--x11) and Plasma's kwin_x11; the program is
# sized, minimised, pinged and started after one has quit under them.
test+=(openbox xfwm4 kwin-x11)
# labwc, Raspberry Pi OS's desktop, headless as sway is, its output sized by wlr-randr: only
# releases from Debian 13 on have labwc, so it is installed where the release has it.
test+=(wlr-randr)
testWhereThere=(labwc)
sanitize=(clang libclang-rt-dev llvm)
bench=(gnuplot-nox libsdl2-dev)
# 64-bit only: no wine32, no i386.
windows=(cmake make g++-mingw-w64-x86-64 wine wine64 libgl1 libgl1-mesa-dri icoutils unzip)
web=(cmake make emscripten python3)
# The browser tests drive these browsers; npm installs their node packages. A Node from
# outside Debian brings its own npm, and conflicts with Debian's.
browsers=(chromium firefox-esr)
command -v npm >/dev/null || browsers+=(npm)
icons=(librsvg2-bin icoutils)
package=(dpkg-dev file)
wayland=(sway)
# The arm64 build: the build's and the tests' libraries and drivers as :arm64; the host's own
# programs (wayland-scanner, and test's Xvfb, compositors and checkers) serve as they are.
arm64=(crossbuild-essential-arm64 pkgconf:arm64 qemu-user-static cmake make libwayland-bin
    wayland-protocols)
for lib in libgl-dev libopengl-dev libglx-dev libx11-dev libxext-dev libgl1-mesa-dri libwayland-dev \
    libegl-dev libegl-mesa0 libxkbcommon-dev libdecor-0-dev libdecor-0-plugin-1-cairo \
    zlib1g-dev libgtest-dev libxtst-dev libxdamage-dev libxres-dev; do
    arm64+=("$lib:arm64")
done

wanted=()
# Packages that some releases lack: wanted where apt knows them.
whereThere=()
for purpose in "$@"; do
    case "$purpose" in
    build) wanted+=("${build[@]}") ;;
    test) wanted+=("${test[@]}"); whereThere+=("${testWhereThere[@]}") ;;
    sanitize) wanted+=("${sanitize[@]}") ;;
    bench) wanted+=("${bench[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    web) wanted+=("${web[@]}") ;;
    browsers) wanted+=("${browsers[@]}") ;;
    icons) wanted+=("${icons[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    wayland) wanted+=("${wayland[@]}") ;;
    arm64) wanted+=("${arm64[@]}") ;;
    *) echo "install-deps: unknown purpose '$purpose' (build, test, sanitize, bench, windows, web, browsers, icons, package, wayland or arm64)" >&2; exit 2 ;;
    esac
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# qemu runs arm64 programs only once the kernel's binfmt_misc table names it for them: a change
# to the whole machine, made once and said.
register_qemu() {
    local table=/proc/sys/fs/binfmt_misc conf=/usr/lib/binfmt.d/qemu-aarch64.conf line
    [ -e "$table/qemu-aarch64" ] && return 0
    if [ ! -e "$table/register" ]; then
        "${sudo[@]}" mount -t binfmt_misc binfmt_misc "$table" ||
            { echo "install-deps: cannot mount binfmt_misc: arm64 programs will not run here" >&2; return 1; }
        [ -e "$table/qemu-aarch64" ] && return 0
    fi
    # the F flag keeps the interpreter open, so that it also serves in chroots
    line=$(grep -m1 '^:qemu-aarch64:' "$conf") ||
        { echo "install-deps: no $conf from qemu-user-static" >&2; return 1; }
    echo "$line" | "${sudo[@]}" tee "$table/register" >/dev/null ||
        { echo "install-deps: cannot register qemu-aarch64 with binfmt_misc" >&2; return 1; }
    echo "install-deps: registered qemu-aarch64 with the kernel's binfmt_misc (machine-wide; undo: echo -1 >$table/qemu-aarch64)"
}
arm64_ready() { [[ " $* " != *" arm64 "* ]] || register_qemu; }

known() { apt-cache show "$1" >/dev/null 2>&1; }
for package in "${whereThere[@]}"; do
    if known "$package"; then wanted+=("$package"); fi
done
missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && { arm64_ready "$@"; exit; }

if ! command -v apt-get >/dev/null; then
    echo "install-deps: missing ${missing[*]}, and there is no apt-get here: install them by hand" >&2
    exit 1
fi
echo "Installing ${missing[*]}"
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "install-deps: adding arm64 to dpkg's architectures (undo: dpkg --remove-architecture arm64, once no :arm64 package is left)"
    "${sudo[@]}" dpkg --add-architecture arm64
fi
"${sudo[@]}" apt-get update -qq
# A machine whose package lists were missing or old learns of them only now.
for package in "${whereThere[@]}"; do
    if [[ " ${wanted[*]} " != *" $package "* ]] && known "$package"; then missing+=("$package"); fi
done
# The packages it fetches are not kept once installed (as apt does, unlike apt-get): they are
# some gigabytes with the desktops and browsers. Those cached before are left as they were.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    -o APT::Keep-Downloaded-Packages=false "${missing[@]}"
arm64_ready "$@"
