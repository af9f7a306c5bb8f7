#!/usr/bin/env bash
# Makes the Debian package from a build folder, as scripts/package.sh does, and checks what a
# user's apt and desktop will read from it: its files, its control fields, the desktop entry,
# the AppStream metadata and lintian's verdict.
# usage: checkDeb.sh BUILD_DIR VERSION [LIBRARY_PACKAGE...]
#   LIBRARY_PACKAGE  more packages that Depends must name, beside GL's and Xlib's
set -uo pipefail
build=$1 version=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/checkDeb.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "checkDeb: $*" >&2; failed=1; }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null ||
        { echo "checkDeb: no $tool (scripts/install-deps.sh test installs it)" >&2; exit 1; }
done
# In a folder of its own, so that this can run beside anything using the build folder's.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "checkDeb: cpack failed" >&2
    exit 1
fi
# The architecture the build was made for: a cross build names it, a native one is this machine's.
arch=$(sed -nE 's/^set\(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "([^"]*)"\)$/\1/p' "$build/CPackConfig.cmake")
[ -n "$arch" ] || arch=$(dpkg --print-architecture)
deb=$work/out/springchain_${version}_$arch.deb
[ -f "$deb" ] || { ls "$work/out" >&2; echo "checkDeb: no $deb" >&2; exit 1; }

# The files, with their owners and modes.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' >"$work/contents"
while read -r mode owner path; do
    grep -qxF -- "$mode $owner ./$path" "$work/contents" || fail "not in the package as $mode $owner: /$path"
done <<EOF2
-rwxr-xr-x root/root usr/bin/springchain
-rw-r--r-- root/root usr/share/applications/springchain.desktop
-rw-r--r-- root/root usr/share/metainfo/org.example.springchain.metainfo.xml
-rw-r--r-- root/root usr/share/icons/hicolor/scalable/apps/springchain.svg
-rw-r--r-- root/root usr/share/icons/hicolor/48x48/apps/springchain.png
-rw-r--r-- root/root usr/share/icons/hicolor/128x128/apps/springchain.png
-rw-r--r-- root/root usr/share/icons/hicolor/256x256/apps/springchain.png
-rw-r--r-- root/root usr/share/man/man1/springchain.1.gz
-rw-r--r-- root/root usr/share/doc/springchain/copyright
-rw-r--r-- root/root usr/share/doc/springchain/changelog.gz
EOF2
grep -vE '^d' "$work/contents" | grep -vE ' \./usr/(bin|share)/' | sed 's/^/    /' | grep . &&
    fail "files outside /usr/bin and /usr/share (above)"

# The control fields apt goes by.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = springchain ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# The GL dispatch libraries and Xlib, as dpkg-shlibdeps finds them in the binary.
for lib in libc6 libopengl0 libglx0 libx11-6 "$@"; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
# The X window speaks Xlib and GLX itself: no GLUT, nor the input and video-mode libraries
# only GLUT loaded.
for lib in libglut libxi6 libxxf86vm1; do
    [[ ", $depends," != *", $lib"* ]] || fail "Depends names $lib: $depends"
done
[[ $(field Recommends) == *libgl1-mesa-dri* ]] || fail "Recommends lacks Mesa's driver: $(field Recommends)"

# What a desktop and a software centre read.
dpkg-deb -x "$deb" "$work/root"
desktop=$work/root/usr/share/applications/springchain.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate fails on the desktop entry"
for line in Exec=springchain Icon=springchain StartupNotify=true StartupWMClass=Springchain; do
    grep -qx "$line" "$desktop" || fail "the desktop entry lacks $line"
done
# the metainfo, and with it what it names in the tree: the desktop entry, the icon
appstreamcli validate-tree --no-net "$work/root" || fail "appstreamcli validate-tree fails on the package's files"
# The files that name the version by hand, against the project's.
doc=$work/root/usr/share
zcat "$doc/doc/springchain/changelog.gz" | head -n 1 | grep -qF "springchain ($version)" ||
    fail "the changelog's latest entry is not $version"
grep -qF "<release version=\"$version\"" "$doc/metainfo/org.example.springchain.metainfo.xml" ||
    fail "the metainfo's releases lack $version"
zcat "$doc/man/man1/springchain.1.gz" | grep -qE "^\.TH SPRINGCHAIN 1 .*\"springchain $version\"" ||
    fail "the manual page is not the one of $version"

# Any error is a fault; warnings are shown, and the report names the ones left.
# Its temporary files go with the work folder: lintian leaves some behind.
TMPDIR=$work lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.log"
[ "${PIPESTATUS[0]}" = 0 ] || fail "lintian reports errors"

[ $failed = 0 ] && echo "checkDeb: $(basename "$deb") ($(stat -c %s "$deb") bytes) is as a user needs it"
exit $failed
