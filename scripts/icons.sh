#!/usr/bin/env bash
# Remakes the icon's pictures from its drawing, data/icons/springchain.svg: the PNGs of the
# hicolor theme (48, 128 and 256 pixels) and of the X window's own icon (16 to 256, built into
# the program), and springchain.ico for the Windows build (16, 32, 48 and 256, the last one
# kept as PNG inside, as Windows takes it at that size). The results are kept in the tree, so
# that a build needs neither tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh icons
icons=data/icons
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/springchain.svg" -o "$tmp/$size.png"
done
for size in 16 32 48 64 128 256; do
    mkdir -p "$icons/${size}x$size"
    cp "$tmp/$size.png" "$icons/${size}x$size/springchain.png"
done
icotool -c -o "$icons/springchain.ico" "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" -r "$tmp/256.png"
echo "icons.sh: made $icons/{16x16,...,256x256}/springchain.png and $icons/springchain.ico"
