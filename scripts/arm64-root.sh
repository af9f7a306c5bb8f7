#!/usr/bin/env bash
# Runs COMMAND with the fresh-root tools of ../shared/fresh (run-in-root, check-readme) handed a
# fresh arm64 Debian root in place of their amd64 one: the same minimal root (debootstrap's
# minbase, git, ca-certificates, sudo and a user "user"), bootstrapped for arm64 and run through
# qemu under binfmt_misc (scripts/install-deps.sh arm64 registers it). Made once per release and
# cached beside theirs.
#
# usage: scripts/arm64-root.sh COMMAND [ARG...]     as root, from anywhere
#   e.g. scripts/arm64-root.sh ../shared/fresh/check-readme
#        scripts/arm64-root.sh ../shared/fresh/run-in-root --tee . 'uname -m'
# env:   FRESH_ROOT_SUITE  bookworm (Debian 12, the default) or trixie (Debian 13)
#        FRESH_TOOLS_DIR   where the fresh-root tools live (default ../shared/fresh)
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
tools=${FRESH_TOOLS_DIR:-$project/../shared/fresh}
[ $# -gt 0 ] || { sed -n '2,12p' "$0"; exit 2; }
[ "$(id -u)" = 0 ] || { echo "arm64-root: must run as root (debootstrap, chroot and mounts)" >&2; exit 2; }
# shellcheck source=/dev/null
. "$tools/lib.sh"
"$project/scripts/install-deps.sh" arm64 >&2
if ! command -v debootstrap >/dev/null || ! command -v zstd >/dev/null; then
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap zstd; } >&2
fi

export FRESH_ROOT_TARBALL=$FRESH_ROOT_CACHE/$FRESH_ROOT_SUITE-arm64-minbase.tar.zst
if [ ! -s "$FRESH_ROOT_TARBALL" ]; then
    mkdir -p "$FRESH_ROOT_CACHE"
    exec 9>"$FRESH_ROOT_CACHE/.lock-arm64"
    flock 9
fi
if [ ! -s "$FRESH_ROOT_TARBALL" ]; then
    mirror=$(fr_host_mirror "$FRESH_ROOT_SUITE")
    [ -n "$mirror" ] || mirror=$(fr_host_mirror "$(. /etc/os-release && echo "$VERSION_CODENAME")")
    [ -n "$mirror" ] || fr_die "no apt source for $FRESH_ROOT_SUITE in this machine's apt configuration"
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/arm64-root.XXXXXX")
    trap 'fr_safe_remove_root "$tmp"' EXIT
    root=$tmp/root t0=$(date +%s)
    fr_log "debootstrap --arch=arm64 --variant=minbase $FRESH_ROOT_SUITE from $mirror (log: $tmp/debootstrap.log)"
    debootstrap --arch=arm64 --variant=minbase --include=git,ca-certificates,sudo \
        "$FRESH_ROOT_SUITE" "$root" "$mirror" >"$tmp/debootstrap.log" 2>&1 ||
        { tail -n 40 "$tmp/debootstrap.log" >&2; fr_die "debootstrap failed"; }
    fr_log "debootstrap done in $(($(date +%s) - t0)) s"
    # as make-root leaves its root: a user who may sudo, no daemons, the host's sources later
    chroot "$root" /usr/sbin/useradd -m -u 1000 -s /bin/bash -G sudo user
    echo 'user ALL=(ALL:ALL) NOPASSWD:ALL' >"$root/etc/sudoers.d/user"
    chmod 0440 "$root/etc/sudoers.d/user"
    echo fresh >"$root/etc/hostname"
    printf '127.0.0.1\tlocalhost\n127.0.1.1\tfresh\n::1\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 0755 "$root/usr/sbin/policy-rc.d"
    rm -f "$root/etc/apt/sources.list"
    chroot "$root" apt-get clean
    rm -rf "$root"/var/lib/apt/lists/* "$root"/var/cache/apt/*.bin "$root"/debootstrap
    tar -C "$root" --numeric-owner --xattrs -cf - . | zstd -q -T0 -3 -o "$FRESH_ROOT_TARBALL.part"
    mv -f "$FRESH_ROOT_TARBALL.part" "$FRESH_ROOT_TARBALL"
    fr_log "arm64 root cached: $FRESH_ROOT_TARBALL"
fi
exec "$@"
