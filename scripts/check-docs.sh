#!/usr/bin/env bash
# Runs every ```sh block of README.md and docs/*.md as a user would type it, on fresh roots of
# one Debian release (../shared/fresh/run-in-root), one root per group of blocks, the groups in
# parallel, and checks what each group promises. A block outside every known group is an error,
# so that no new block goes unchecked. Its parts are in scripts/check-docs/: the group table,
# the block parser, the script a root runs, the probes that look at what it shows, one
# group's run, and the owner of the checkout's object files that keeps concurrent clones whole.
# Below 8 cores the groups take turns, a few roots at once (scripts/slots.sh), the slowest first.
#
# usage: scripts/check-docs.sh [--suite bookworm|trixie] [GROUP...]
#        (default: FRESH_ROOT_SUITE, or bookworm, Debian 12; every group; as root)
# env:   CHECK_DOCS_LOGS    keep the logs in this folder (default: a new one, removed on success)
#        CHECK_DOCS_WORKTREE=1  the roots get the working tree, uncommitted changes too, instead
#                           of a clone of HEAD
#        FRESH_TOOLS_DIR    where run-in-root lives (default ../shared/fresh)
#        CHECK_DOCS_LIST=1  only list the blocks and their groups
#        CHECK_DOCS_LEAVE_OUT  groups not to run, a line each, "GROUP WHY": each is reported
#                           as skipped, with its reason (CI on a small machine)
#        SLOTS_DIR          the pool of slots to take the roots' turns from, shared with other
#                           checks (.ci/run); default on fewer than 8 cores, a pool of its own
# shellcheck source-path=SCRIPTDIR
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
project=$PWD
tools=${FRESH_TOOLS_DIR:-$project/../shared/fresh}
started=$(date +%s)
parts=$project/scripts/check-docs
# shellcheck source=check-docs/groups.sh
. "$parts/groups.sh"
# shellcheck source=check-docs/blocks.sh
. "$parts/blocks.sh"
# shellcheck source=check-docs/in-root.sh
. "$parts/in-root.sh"
# shellcheck source=check-docs/probes.sh
. "$parts/probes.sh"
# shellcheck source=check-docs/run-group.sh
. "$parts/run-group.sh"
# shellcheck source=slots.sh
. "$project/scripts/slots.sh"

say() { printf '%s\n' "check-docs: $*"; }

suite=${FRESH_ROOT_SUITE:-bookworm}
if [ "${1:-}" = --suite ]; then
    [ $# -ge 2 ] || { say "--suite wants bookworm or trixie"; exit 2; }
    suite=$2
    shift 2
fi
case $suite in
bookworm) release="Debian 12" ;;
trixie) release="Debian 13" ;;
*) say "unknown suite $suite (bookworm or trixie)"; exit 2 ;;
esac
# run-in-root reads it
export FRESH_ROOT_SUITE=$suite

blocks=$(mktemp -d "${TMPDIR:-/tmp}/check-docs-blocks.XXXXXX")
n=$(read_blocks "$blocks")
group_the_blocks "$n"
unknown=$?
[ "${CHECK_DOCS_LIST:-0}" = 1 ] && { rm -rf "$blocks"; exit "$unknown"; }
if [ $unknown = 1 ]; then
    rm -rf "$blocks"
    say "0 passed, 1 failed: shell blocks outside every group"
    exit 1
fi

if [ "$(id -u)" != 0 ]; then
    rm -rf "$blocks"
    say "must run as root (fresh roots need chroot and mounts)"
    exit 2
fi
[ -x "$tools/run-in-root" ] || { say "no run-in-root in $tools (set FRESH_TOOLS_DIR)"; exit 2; }
host_missing=()
command -v Xvfb >/dev/null || host_missing+=(xvfb)
command -v xwininfo >/dev/null || host_missing+=(x11-utils)
command -v curl >/dev/null || host_missing+=(curl)
command -v jq >/dev/null || host_missing+=(jq)
# the page's screenshot is measured with ImageMagick; some machines' convert is a stand-in
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q 'install ok installed' || host_missing+=(imagemagick)
# the one-file page is opened in the host's headless Chromium
case " ${*:-web} " in *" web "*) command -v chromium >/dev/null || host_missing+=(chromium) ;; esac
if [ ${#host_missing[@]} -gt 0 ]; then
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${host_missing[@]}"; } >/dev/null 2>&1 ||
        { say "cannot install ${host_missing[*]} on this machine"; exit 2; }
fi

logs=${CHECK_DOCS_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/check-docs.XXXXXX")}
mkdir -p "$logs"
runner_opts=()
if [ "${CHECK_DOCS_WORKTREE:-0}" = 1 ]; then runner_opts+=(--worktree); else "$parts/objects-owned.sh"; fi

# ---- all groups at once ---------------------------------------------------------------------
left_out() { # GROUP: true, and its reason, if CHECK_DOCS_LEAVE_OUT names it
    local g why
    while read -r g why; do
        [ "$g" = "$1" ] && { echo "$why"; return 0; }
    done <<<"${CHECK_DOCS_LEAVE_OUT:-}"
    return 1
}
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=("${all_groups[@]}")
say "$release ($suite) roots; logs: $logs"
[ -n "${group_blocks[readme]:-}" ] && say "readme: ./run.sh and ./test.sh are left to ../shared/fresh/check-readme"
own_slots=''
if [ -z "${SLOTS_DIR:-}" ] && bound=$(slots_bound) && [ -n "$bound" ]; then
    SLOTS_DIR=$(slots_make "$bound") own_slots=$SLOTS_DIR
fi
[ -z "${SLOTS_DIR:-}" ] ||
    say "$(nproc) cores: at most $(cat "$SLOTS_DIR/bound") roots at once (scripts/slots.sh), bench first"
pids=()
for g in "${wanted[@]}"; do
    [ -n "${promised[$g]:-}" ] || { say "no such group: $g (${all_groups[*]})"; exit 2; }
    if [ -z "${group_blocks[$g]:-}" ]; then
        echo "$g: skipped: no blocks on the pages yet" >"$logs/$g.result"
        continue
    fi
    if why=$(left_out "$g"); then
        echo "$g: skipped: left out: ${why:-no reason given}" >"$logs/$g.result"
        continue
    fi
    # the slowest group first, so that it does not end the run alone
    { slot_take "$([ "$g" = bench ] && echo 0 || echo 2)" "$suite.$g"; run_group "$g"; slot_give; } &
    pids+=($!)
done
cleanup() { for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done; }
trap 'cleanup; exit 130' INT TERM HUP
wait "${pids[@]}"
rm -rf "$blocks"
[ -z "$own_slots" ] || rm -rf "$own_slots"

passed=0 failed=0 skipped=0
for g in "${wanted[@]}"; do
    line=$(cat "$logs/$g.result" 2>/dev/null || echo "$g: FAILED: no result")
    say "$line"
    case $line in
    *": ok "*) passed=$((passed + 1)) ;;
    *": skipped:"*) skipped=$((skipped + 1)) ;;
    *)
        failed=$((failed + 1))
        log=$(sed -nE 's/.*\(log: (.*)\)$/\1/p' <<<"$line")
        [ -f "$log" ] && tail -n 30 "$log" | grep -v '^@@' | sed "s/^/    $g | /"
        # the failed tests' own words, which the last lines seldom hold
        [ -f "$log" ] && "$project/scripts/ctest-failures.sh" "$log" | sed "s/^/    $g | /"
        ;;
    esac
done
say "all groups took $(($(date +%s) - started)) s on $release"
if [ $failed = 0 ] && [ -z "${CHECK_DOCS_LOGS:-}" ]; then rm -rf "$logs"; fi
[ $failed = 0 ] || say "logs kept in $logs"
echo "docs on $release: $passed passed, $failed failed, $skipped skipped"
[ $failed = 0 ]
