#!/usr/bin/env bash
# Makes the three files a user installs, into dist/:
#   deb   springchain_VERSION_amd64.deb    the Debian package (apt-get install ./that.deb)
#   zip   springchain-VERSION-win64.zip    the Windows program, to unzip anywhere
#   html  springchain-VERSION.html         the web page, one file, to open in a browser
# usage: scripts/package.sh [deb] [zip] [html]      (default: all three)
# Each is built in a folder of its own and installs what it needs, as the other commands do.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -nE 's/^project\(springchain VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
jobs=$(nproc)
[ $# -gt 0 ] || set -- deb zip html
for what in "$@"; do
    case $what in deb | zip | html) ;; *) echo "package.sh: unknown package '$what' (deb, zip or html)" >&2; exit 2 ;; esac
done
mkdir -p dist

deb() {
    scripts/install-deps.sh build package
    # Debian's own compiler and linker flags for packages, hardening included, as a package
    # built by Debian's tools would have them; CMake reads them when the folder is first made.
    local flags
    flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)
    (
        eval "$flags"
        export CXXFLAGS="$CPPFLAGS $CXXFLAGS"
        cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
    )
    cmake --build build-package -j"$jobs"
    rm -f "build-package/springchain_${version}_amd64.deb"
    (cd build-package && cpack -G DEB)
    cp "build-package/springchain_${version}_amd64.deb" dist/
}
zip() {
    scripts/install-deps.sh windows
    cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
    cmake --build build-win -j"$jobs"
    (cd build-win && cpack -G ZIP)
    cp "build-win/springchain-${version}-win64.zip" dist/
}
html() {
    scripts/install-deps.sh web
    emcmake cmake -S . -B build-web
    cmake --build build-web -j"$jobs" --target springchain-page
    cp "build-web/springchain-${version}.html" dist/
}

for what in "$@"; do
    "$what"
    echo "package.sh: made dist/$(case $what in
        deb) echo "springchain_${version}_amd64.deb" ;;
        zip) echo "springchain-${version}-win64.zip" ;;
        html) echo "springchain-${version}.html" ;;
        esac)"
done
