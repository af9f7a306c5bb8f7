# shellcheck shell=bash disable=SC2034
# The group table: which section's blocks run together in one root, and what each group must
# show. Sourced by scripts/check-docs.sh.

# Which section's blocks belong to which group: FILE, a regex for the heading above the block
# (the nearest one), GROUP. Blocks of one group run in one root, in the order the pages give.
# The README's Windows zip and web page share a root with the page that tells how to build them
# by hand: scripts/package.sh zip runs the very commands of docs/windows.md's cross build (the
# packages, the configure, the build and cpack), and package.sh html those of docs/web.md's
# build, on the same release; in a root of their own each was done twice.
section_groups='README.md|^Run it$|readme
README.md|^Building by hand|linux
README.md|^The Debian package$|deb
README.md|^The Windows zip$|windows
README.md|^The web page$|web
docs/windows.md|^Cross build from Debian$|windows
docs/windows.md|^Running it under Wine$|windows
docs/figures.md|.|bench
docs/troubleshooting.md|^Checking a build for memory errors|sanitizer
docs/web.md|.|web
docs/wayland.md|^Trying it under a headless sway$|wayland
docs/arm64.md|^Cross build from Debian$|arm64
docs/arm64.md|^The Debian package for arm64$|deb-arm64'
all_groups=(linux windows bench sanitizer web wayland deb arm64 deb-arm64)
# What each group must have shown, whatever its blocks say, so that a block dropped from the
# page fails the check instead of passing it by doing less; a thing named twice, twice.
declare -A promised=(
    [linux]='window:build/springchain window:installed ctest'
    [windows]='window:wine window:wine'
    [bench]='bench'
    [sanitizer]='ctest'
    [web]='page served'
    [deb]='window:springchain removed'
    [wayland]='wayland:build/springchain'
    [arm64]='ctest window:build-arm64/springchain'
    [deb-arm64]='window:springchain removed'
)
# Groups whose root runs its blocks as the root's user instead of root: sway does not run as
# root.
declare -A as_user=([wayland]=1)
# The package a package group makes is for the release it was made on: that release's lintian
# must find it clean, and it is tried once more as by a user who was handed it, on a second
# fresh root of the same release that holds only the package, of the package's architecture
# (another than this machine's through scripts/ARCH-root.sh, under qemu). There the group's
# blocks run but for the lines that make it.
declare -A package_file=([deb]='dist/springchain_*_amd64.deb' [deb-arm64]='dist/springchain_*_arm64.deb')
declare -A package_root=([deb-arm64]=arm64)
package_maker='scripts/package\.sh'
promised[deb]+=' lintian'
promised[deb-arm64]+=' lintian'
fresh_promised='window:springchain removed'

group_of() { # FILE HEADING -> GROUP, or nothing
    local file regex group
    while IFS='|' read -r file regex group; do
        [ "$file" = "$1" ] && [[ $2 =~ $regex ]] && { echo "$group"; return; }
    done <<<"$section_groups"
}
