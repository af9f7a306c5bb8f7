#!/usr/bin/env bash
# Makes the three files a user installs, into dist/:
#   deb   springchain_VERSION_ARCH.deb     the Debian package for this machine (apt-get install ./that.deb)
#   deb-arm64  springchain_VERSION_arm64.deb  the same for 64-bit Arm, cross-built (docs/arm64.md)
#   zip   springchain-VERSION-win64.zip    the Windows program, to unzip anywhere
#   html  springchain-VERSION.html         the web page, one file, to open in a browser
# usage: scripts/package.sh [deb] [deb-arm64] [zip] [html]      (default: deb, zip and html)
# Each is built in a folder of its own and installs what it needs, as the other commands do.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -nE 's/^project\(springchain VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
[ $# -gt 0 ] || set -- deb zip html
for what in "$@"; do
    case $what in deb | deb-arm64 | zip | html) ;; *) echo "package.sh: unknown package '$what' (deb, deb-arm64, zip or html)" >&2; exit 2 ;; esac
done
mkdir -p dist

made=()
debIn() { # FOLDER DEB_HOST_ARCH [CMAKE_OPTION...]
    local folder=$1 arch=$2 cxxflags
    shift 2
    # Debian's own compiler and linker flags for packages, hardening included, as a package
    # built by Debian's tools would have them; given each time, as CMake keeps what it was given.
    # Those of the architecture built for: the build machine's may hold options that another
    # architecture's compiler rejects.
    local flag=(env DEB_HOST_ARCH="$arch" DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
    cxxflags="$("${flag[@]}" CPPFLAGS) $("${flag[@]}" CXXFLAGS)"
    cmake -S . -B "$folder" "$@" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$("${flag[@]}" LDFLAGS)" >/dev/null
    cmake --build "$folder" -j"$jobs"
    rm -f "$folder/springchain_${version}_$arch.deb"
    (cd "$folder" && cpack -G DEB)
    cp "$folder/springchain_${version}_$arch.deb" dist/
    made+=("springchain_${version}_$arch.deb")
}
deb() {
    scripts/install-deps.sh build package
    debIn build-package "$(dpkg --print-architecture)"
}
deb-arm64() {
    scripts/install-deps.sh arm64 package
    debIn build-package-arm64 arm64 --toolchain cmake/aarch64-linux-gnu.cmake
}
zip() {
    scripts/install-deps.sh windows
    cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
    cmake --build build-win -j"$jobs"
    (cd build-win && cpack -G ZIP)
    cp "build-win/springchain-${version}-win64.zip" dist/
    made+=("springchain-${version}-win64.zip")
}
html() {
    scripts/install-deps.sh web
    emcmake cmake -S . -B build-web
    cmake --build build-web -j"$jobs" --target springchain-page
    cp "build-web/springchain-${version}.html" dist/
    made+=("springchain-${version}.html")
}

for what in "$@"; do
    "$what"
    echo "package.sh: made dist/${made[-1]}"
done
