#!/usr/bin/env bash
# Runs every ```sh block of README.md and docs/*.md as a user would type it, on fresh Debian 12
# roots (../shared/fresh/run-in-root), one root per group of blocks, the groups in parallel, and
# checks what each group promises. A block outside every known group is an error, so that no
# new block goes unchecked.
#
# usage: scripts/check-docs.sh [GROUP...]      (default: every group; as root)
# env:   CHECK_DOCS_LOGS    keep the logs in this folder (default: a new one, removed on success)
#        CHECK_DOCS_WORKTREE=1  the roots get the working tree, uncommitted changes too, instead
#                           of a clone of HEAD
#        FRESH_TOOLS_DIR    where run-in-root lives (default ../shared/fresh)
#        CHECK_DOCS_LIST=1  only list the blocks and their groups
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
project=$PWD
tools=${FRESH_TOOLS_DIR:-$project/../shared/fresh}
started=$(date +%s)

# Which section's blocks belong to which group: FILE, a regex for the heading above the block
# (the nearest one), GROUP. Blocks of one group run in one root, in the order the pages give.
section_groups='README.md|^Run it$|readme
README.md|^Building by hand|linux
README.md|^The Debian package$|deb
README.md|^The Windows zip$|zip
README.md|^The web page$|page
docs/windows.md|^Cross build from Debian$|windows
docs/windows.md|^Running it under Wine$|windows
docs/figures.md|.|bench
docs/troubleshooting.md|^Checking a build for memory errors|sanitizer
docs/web.md|.|web
docs/wayland.md|^Trying it under a headless sway$|wayland'
all_groups=(linux windows bench sanitizer web wayland deb zip page)
# What each group must have shown, whatever its blocks say, so that a block dropped from the
# page fails the check instead of passing it by doing less.
declare -A promised=(
    [linux]='window:build/springchain window:installed ctest'
    [windows]='window:wine'
    [bench]='bench'
    [sanitizer]='ctest'
    [web]='served'
    [deb]='window:springchain removed'
    [zip]='window:wine'
    [page]='page'
    [wayland]='wayland:build/springchain'
)
# Groups whose root runs its blocks as the root's user instead of root: sway does not run as
# root.
declare -A as_user=([wayland]=1)

say() { printf '%s\n' "check-docs: $*"; }

# ---- the blocks -----------------------------------------------------------------------------
blocks=$(mktemp -d "${TMPDIR:-/tmp}/check-docs-blocks.XXXXXX")
# blocks/N.meta: "FILE<TAB>HEADING<TAB>INFO", blocks/N.txt: the block's text
n=0
for page in README.md docs/*.md; do
    [ -f "$page" ] || continue
    n=$(awk -v out="$blocks" -v page="$page" -v n="$n" '
        !inblock && /^#+[ \t]/ { heading = $0; sub(/^#+[ \t]+/, "", heading); next }
        !inblock && /^ ? ? ?(```|~~~)/ {
            fence = substr($0, match($0, /[`~]/), 3)
            info = $0; sub(/^ *(```+|~~~+)[ \t]*/, "", info); sub(/[ \t,{].*/, "", info)
            inblock = 1; n++; printf "%s\t%s\t%s\n", page, heading, tolower(info) > (out "/" n ".meta")
            printf "" > (out "/" n ".txt"); next
        }
        inblock && /^ ? ? ?(```|~~~)[`~]*[ \t]*$/ && index($0, fence) { inblock = 0; close(out "/" n ".txt"); next }
        inblock { print >> (out "/" n ".txt") }
        END { print n }' "$page")
done
is_shell() { case $1 in "" | sh | bash | shell | console) return 0 ;; esac; return 1; }
group_of() { # FILE HEADING -> GROUP, or nothing
    local file regex group
    while IFS='|' read -r file regex group; do
        [ "$file" = "$1" ] && [[ $2 =~ $regex ]] && { echo "$group"; return; }
    done <<<"$section_groups"
}
declare -A group_blocks=()
unknown=0
for i in $(seq "$n"); do
    IFS=$'\t' read -r file heading info <"$blocks/$i.meta"
    is_shell "$info" || continue
    g=$(group_of "$file" "$heading")
    if [ -z "$g" ]; then
        say "ERROR: the shell block at $file, under \"$heading\", belongs to no group (add its section to section_groups, or fence it as text if it is not for Debian)"
        sed 's/^/    | /' "$blocks/$i.txt"
        unknown=1
        continue
    fi
    if [ "$g" = readme ] && [[ ! $(grep -vE '^[[:space:]]*$' "$blocks/$i.txt" | tr -d ' \t') =~ ^\./(run|test)\.sh$ ]]; then
        say "ERROR: the shell block at $file, under \"$heading\", is neither ./run.sh nor ./test.sh, the two that check-readme runs"
        sed 's/^/    | /' "$blocks/$i.txt"
        unknown=1
        continue
    fi
    group_blocks[$g]+="$i "
    [ "${CHECK_DOCS_LIST:-0}" = 1 ] && { say "$g: $file, \"$heading\":"; sed 's/^/    | /' "$blocks/$i.txt"; }
done
[ "${CHECK_DOCS_LIST:-0}" = 1 ] && exit "$unknown"
if [ $unknown = 1 ]; then
    rm -rf "$blocks"
    say "0 passed, 1 failed: shell blocks outside every group"
    exit 1
fi

# ---- what a block does ----------------------------------------------------------------------
last_command() { grep -vE '^[[:space:]]*(#.*)?$' "$1" | tail -n 1 | sed -E 's/[[:space:]]+#.*$//; s/^[[:space:]]+//'; }
block_kind() { # N GROUP -> plain, window, wayland, server or page: all but plain run until they are ended
    local last
    last=$(last_command "$blocks/$1.txt")
    # the wayland group's program opens its window on the compositor its block started
    if [ "$2" = wayland ] && [[ $last =~ ^(exec[[:space:]]+)?[^[:space:]]*springchain$ ]]; then
        echo "wayland:$last"; return
    fi
    if [[ $last =~ (^|[[:space:]/])run\.sh[[:space:]]+web([[:space:]]|$) ]]; then echo server
    elif [[ $last =~ ^(xdg-open|sensible-browser|chromium|firefox(-esr)?)[[:space:]]+([^[:space:]]+\.html)$ ]]; then
        echo "page:${BASH_REMATCH[3]}"
    elif [[ $last =~ ^(exec[[:space:]]+)?wine(64)?[[:space:]].*\.exe([[:space:]]|$) ]]; then echo window:wine
    elif [[ $last =~ ^(exec[[:space:]]+)?[^[:space:]]*springchain$ ]]; then echo "window:$last"
    else echo plain; fi
}

# The script a group's root runs: the blocks in one shell, so that a block's exports and cd
# reach the next, each ended at its first failing command. A block that runs until it is ended
# runs in the background, in a process group of its own, until the host has looked at it; the
# host answers in /tmp/check-docs-answer.N inside the root. A block that opens a page in the
# browser runs but for that last line, and the host opens the file in its own browser.
driver_for() { # GROUP -> the script
    local g=$1 i kind prefix line
    cat <<'EOF'
set -m
# Whoever types the blocks answers apt's question with yes.
echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90check-docs-yes
ask_host() { # N KIND PID: wait for the host's answer about the running block N
    local answer=/tmp/check-docs-answer.$1
    echo "@@check-docs look $1 $2"
    while [ ! -s "$answer" ]; do
        if ! kill -0 "$3" 2>/dev/null; then
            wait "$3"; echo "@@check-docs ended $1 $?"; exit 1
        fi
        sleep 0.5
    done
    kill -TERM -- "-$3" 2>/dev/null; wait "$3" 2>/dev/null
    [ "$(cat "$answer")" = ok ] || exit 1
    # on until the host has seen the window go, so that it cannot take it for the next one's
    echo "@@check-docs stopped $1"
    while [ ! -e "$answer.gone" ]; do sleep 0.2; done
}
EOF
    for i in ${group_blocks[$g]}; do
        kind=$(block_kind "$i" "$g")
        printf 'echo "@@check-docs block %s %s"\n' "$i" "$kind"
        # what a package's removal leaves behind of the files it had brought
        if grep -qE 'apt-get[[:space:]]+(remove[[:space:]]+--purge|purge)[[:space:]]+springchain' "$blocks/$i.txt"; then
            echo 'dpkg-query -L springchain >/tmp/check-docs-ours 2>/dev/null'
        fi
        case $kind in
        plain)
            printf 'set -e; eval "$(echo %s | base64 -d)"; set +e\n' "$(base64 -w0 "$blocks/$i.txt")" ;;
        page:*)
            line=$(grep -nvE '^[[:space:]]*(#.*)?$' "$blocks/$i.txt" | tail -n 1 | cut -d: -f1)
            printf 'set -e; eval "$(echo %s | base64 -d)"; set +e\n' "$(sed "${line}d" "$blocks/$i.txt" | base64 -w0)"
            printf '(page=$(realpath -e %q) && echo "@@check-docs page %s $page" && exec sleep 3600) & ask_host %s page $!\n' \
                "${kind#page:}" "$i" "$i" ;;
        *)
            printf '(set -e; eval "$(echo %s | base64 -d)") & ask_host %s %s $!\n' \
                "$(base64 -w0 "$blocks/$i.txt")" "$i" "$kind" ;;
        esac
        if grep -qE 'apt-get[[:space:]]+(remove[[:space:]]+--purge|purge)[[:space:]]+springchain' "$blocks/$i.txt"; then
            # Folders shared with other packages stay; every file goes, and the package's own folders.
            cat <<'EOF'
left=$(while read -r f; do [ -e "$f" ] && { [ ! -d "$f" ] || [[ $f == *springchain* ]]; } && echo "$f"; done </tmp/check-docs-ours)
state=$(dpkg-query -W -f='${db:Status-Status}' springchain 2>/dev/null)
if [ -s /tmp/check-docs-ours ] && [ -z "$left" ] && [[ ${state:-not-installed} == not-installed ]]; then
    echo "@@check-docs removed"
else
    echo "check-docs: the package's removal left behind:" $left
fi
EOF
        fi
        # the installed program, where a block installed it
        prefix=$(sed -nE 's/.*cmake[[:space:]]+--install[[:space:]].*--prefix[[:space:]]+([^[:space:]]+).*/\1/p' "$blocks/$i.txt" | tail -n 1)
        if [ -n "$prefix" ]; then
            printf 'echo "@@check-docs block %s window:installed"\n' "$i.installed"
            printf '(exec %s/bin/springchain) & ask_host %s window:installed $!\n' "$prefix" "$i.installed"
        fi
    done
    echo 'echo "@@check-docs done"'
}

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
case " ${*:-page} " in *" page "*) command -v chromium >/dev/null || host_missing+=(chromium) ;; esac
if [ ${#host_missing[@]} -gt 0 ]; then
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${host_missing[@]}"; } >/dev/null 2>&1 ||
        { say "cannot install ${host_missing[*]} on this machine"; exit 2; }
fi

logs=${CHECK_DOCS_LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/check-docs.XXXXXX")}
mkdir -p "$logs"
runner_opts=()
[ "${CHECK_DOCS_WORKTREE:-0}" = 1 ] && runner_opts+=(--worktree)

# ---- one group, on the host -----------------------------------------------------------------
# Looks at what the root's blocks promise, answers them, and writes one line to $logs/GROUP.result.
windows_200() { # DISPLAY -> the ids of its 200x200 windows
    xwininfo -root -tree -display "$1" 2>/dev/null | awk '$0 ~ /[[:space:]]200x200[+-]/ { print $1 }'
}
look_window() { # DISPLAY LOG N -> 0 when a 200x200 window is there, and still 5 s later
    local display=$1 log=$2 t0 id
    t0=$(date +%s)
    while [ $(($(date +%s) - t0)) -lt 900 ]; do
        grep -q "^@@check-docs ended $3 " "$log" && return 1
        for id in $(windows_200 "$display"); do
            sleep 5
            windows_200 "$display" | grep -qx "$id" && return 0
        done
        sleep 1
    done
    return 1
}
window_gone() { # DISPLAY LOG N -> once the stopped block's windows are gone (or 30 s)
    local i
    for i in $(seq 300); do
        grep -q "^@@check-docs stopped $3\$" "$2" && [ -z "$(windows_200 "$1")" ] && return 0
        kill -0 "$runner" 2>/dev/null || return 0
        sleep 0.1
    done
}
look_server() { # LOG N -> 0 when the address the block printed serves the page, its js and wasm
    local log=$1 t0 url base f page
    t0=$(date +%s)
    while [ $(($(date +%s) - t0)) -lt 900 ]; do
        grep -q "^@@check-docs ended $2 " "$log" && return 1
        url=$(sed -n "/^@@check-docs look $2 /,\$p" "$log" | grep -oE 'http://(127\.0\.0\.1|localhost)(:[0-9]+)?(/[^[:space:]]*)?' | head -n 1)
        url=${url%[).,;\'\"]}
        if [ -n "$url" ] && curl -fsS -o /dev/null "$url" 2>/dev/null; then
            # the address may name the page or the folder that holds it
            [[ $url =~ ^http://[^/]+$ ]] && url=$url/
            page=''
            for f in "$url" "${url%/*}/springchain.html"; do
                curl -fsS "$f" 2>/dev/null | grep -qi '<canvas' && { page=$f; break; }
            done
            [ -n "$page" ] || { echo "no page with a canvas at $url" >&2; return 1; }
            url=$page base=${page%/*}
            for f in springchain.js springchain.wasm; do
                curl -fsS -o /dev/null "$base/$f" || { echo "$base/$f is not served" >&2; return 1; }
            done
            if command -v chromium >/dev/null; then look_canvas "$url" "$log.png" || return 1; fi
            return 0
        fi
        sleep 1
    done
    return 1
}
look_canvas() { # URL SHOT -> 0 when headless Chromium draws a 200x200 canvas of the program's grey
    local dir box='' try
    dir=$(mktemp -d "${TMPDIR:-/tmp}/check-docs-chromium.XXXXXX")
    # A shot may catch the first frame, which is black: a few tries before it counts as failed.
    for try in 1 2 3 4 5; do
        timeout 120 chromium --headless --no-sandbox --disable-gpu --enable-unsafe-swiftshader --no-first-run \
            --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$dir/profile.$try" \
            --window-size=800,600 --virtual-time-budget=5000 --screenshot="$dir/shot.png" "$1" >"$dir/chromium.log" 2>&1
        # the box around the program's grey (204), the canvas's background, must be 200x200
        box=$(convert "$dir/shot.png" -fill black +opaque 'rgb(204,204,204)' -fill white -opaque 'rgb(204,204,204)' \
            -bordercolor black -border 1 -trim -format '%wx%h' info: 2>/dev/null)
        [ "$box" = 200x200 ] && break
    done
    cp "$dir/shot.png" "$2" 2>/dev/null
    rm -rf "$dir"
    echo "headless Chromium: the grey area is ${box:-of no size}" >&2
    [ "$box" = 200x200 ] || { echo "headless Chromium shows a grey area of ${box:-no size}, not a 200x200 canvas" >&2; return 1; }
}
look_page() { # LOG N PGID -> 0 when the file the block opens, as a file:// URL, draws the canvas
    local log=$1 t0 path
    t0=$(date +%s)
    while [ $(($(date +%s) - t0)) -lt 60 ]; do
        grep -q "^@@check-docs ended $2 " "$log" && return 1
        path=$(sed -n "s/^@@check-docs page $2 //p" "$log" | head -n 1)
        if [ -n "$path" ]; then
            # the root's file, seen from the host through the root's own process
            look_canvas "file:///proc/$3/root$path" "$log.png"
            return
        fi
        sleep 0.5
    done
    echo "the block named no page it made" >&2
    return 1
}
# A Wayland window is looked at inside the group's root, where the block's compositor runs:
# sway's tree, through the root's own swaymsg and the control socket the block's sway made.
sway_tree() { # ROOT -> sway's tree as JSON, or nothing while there is no sway to ask
    local root=$1 socket
    for socket in "$root"/tmp/*/sway-ipc.*.sock "$root"/run/user/*/sway-ipc.*.sock; do
        [ -S "$socket" ] || continue
        chroot "$root" /usr/bin/env -i SWAYSOCK="${socket#"$root"}" swaymsg -t get_tree -r 2>/dev/null && return
    done
}
wayland_windows() { # ROOT -> "ID PID" of each visible native 200x200 window whose app_id is springchain
    sway_tree "$1" | jq -r '.. | objects | select(.app_id? == "springchain" and .shell == "xdg_shell"
        and .visible and .window_rect.width == 200 and .window_rect.height == 200) | "\(.id) \(.pid)"' 2>/dev/null
}
look_wayland() { # PGID LOG N -> 0 when such a window is there, and still 5 s later, from a program with no X display
    local root=/proc/$1/root t0 id pid
    t0=$(date +%s)
    while [ $(($(date +%s) - t0)) -lt 900 ]; do
        grep -q "^@@check-docs ended $3 " "$2" && return 1
        while read -r id pid; do
            [ -n "$id" ] || continue
            if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -q '^DISPLAY='; then
                echo "the program's window is on Wayland, but it was given an X display too" >&2
                return 1
            fi
            sleep 5
            wayland_windows "$root" | grep -q "^$id " && return 0
        done < <(wayland_windows "$root")
        sleep 1
    done
    return 1
}
run_group() { # GROUP
    local g=$1 log=$logs/$1.log display='' xvfb='' t0 rc shown='' line n kind root pgid answer
    t0=$(date +%s)
    if [[ ${promised[$g]} == *window* ]]; then
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$logs/$g.display" 2>"$logs/$g.xvfb.log" &
        xvfb=$!
        for _ in $(seq 100); do [ -s "$logs/$g.display" ] && break; sleep 0.1; done
        [ -s "$logs/$g.display" ] || { echo "$g: FAILED: no Xvfb" >"$logs/$g.result"; return; }
        display=:$(head -n 1 "$logs/$g.display")
    fi
    rm -f "$logs/$g.pgid"
    local user_opt=()
    [ -n "${as_user[$g]:-}" ] && user_opt=(--user)
    "$tools/run-in-root" "${runner_opts[@]}" "${user_opt[@]}" --timeout 2400 ${display:+--display "$display"} \
        --pidfile "$logs/$g.pgid" --log "$log" "$project" "$(driver_for "$g")" >"$logs/$g.runner.log" 2>&1 &
    runner=$!
    # run-in-root ends its command and removes its root on TERM
    trap 'kill -TERM "$runner" 2>/dev/null; wait "$runner"; [ -n "$xvfb" ] && kill "$xvfb"; exit 1' TERM
    local answered=0
    while kill -0 "$runner" 2>/dev/null; do
        line=$(grep '^@@check-docs look ' "$log" 2>/dev/null | sed -n "$((answered + 1))p")
        if [ -z "$line" ]; then sleep 1; continue; fi
        read -r _ _ n kind <<<"$line"
        answered=$((answered + 1))
        answer=fail
        case $kind in
        window:*)
            look_window "$display" "$log" "$n" && answer=ok shown+=" $kind" ;;
        wayland:*)
            pgid=$(cat "$logs/$g.pgid" 2>/dev/null)
            if [ -n "$pgid" ] && look_wayland "$pgid" "$log" "$n" 2>>"$log.host"; then answer=ok shown+=" $kind"; fi ;;
        server)
            if look_server "$log" "$n" 2>>"$log.host"; then answer=ok shown+=" served"; fi ;;
        page)
            if look_page "$log" "$n" "$(cat "$logs/$g.pgid" 2>/dev/null)" 2>>"$log.host"; then answer=ok shown+=" page"; fi ;;
        esac
        echo "@@check-docs host: $kind of block $n: $answer" >>"$log.host"
        pgid=$(cat "$logs/$g.pgid" 2>/dev/null)
        root=/proc/$pgid/root
        # the root is gone when its command has ended meanwhile
        [ -n "$pgid" ] && { echo "$answer" >"$root/tmp/check-docs-answer.$n.part" &&
            mv "$root/tmp/check-docs-answer.$n.part" "$root/tmp/check-docs-answer.$n"; } 2>/dev/null
        if [ $answer = ok ]; then
            [ -n "$display" ] && window_gone "$display" "$log" "$n"
            [ -n "$pgid" ] && : 2>/dev/null >"$root/tmp/check-docs-answer.$n.gone"
        fi
    done
    wait "$runner"
    rc=$?
    [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
    trap - TERM
    # what the plain blocks promise, read from their output
    grep -qE '^100% tests passed' "$log" && shown+=" ctest"
    grep -q '^@@check-docs removed$' "$log" && shown+=" removed"
    grep -q '^| frames drawn |' "$log" && grep -q '^springBodyUpdate' "$log" && shown+=" bench"
    local missing='' p
    for p in ${promised[$g]}; do
        case " $shown " in *" $p "*) ;; *) missing+=" $p" ;; esac
    done
    local took=$(($(date +%s) - t0)) what='' file heading
    n=$(grep '^@@check-docs block ' "$log" | tail -n 1 | cut -d' ' -f3)
    if [ -n "$n" ]; then
        IFS=$'\t' read -r file heading _ <"$blocks/${n%%.*}.meta"
        what="$file, \"$heading\""
        [ "$n" != "${n%.installed}" ] && what+=" (the installed program)"
    fi
    if [ "$rc" = 0 ] && grep -q '^@@check-docs done' "$log" && [ -z "$missing" ]; then
        echo "$g: ok in $took s:$shown" >"$logs/$g.result"
    else
        echo "$g: FAILED in $took s: exit $rc in the block of ${what:-?}${missing:+; not shown:$missing} (log: $log)" >"$logs/$g.result"
    fi
}

# ---- all groups at once ---------------------------------------------------------------------
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=("${all_groups[@]}")
say "logs: $logs"
[ -n "${group_blocks[readme]:-}" ] && say "readme: ./run.sh and ./test.sh are left to ../shared/fresh/check-readme"
pids=()
for g in "${wanted[@]}"; do
    [ -n "${promised[$g]:-}" ] || { say "no such group: $g (${all_groups[*]})"; exit 2; }
    if [ -z "${group_blocks[$g]:-}" ]; then
        echo "$g: skipped: no blocks on the pages yet" >"$logs/$g.result"
        continue
    fi
    run_group "$g" &
    pids+=($!)
done
cleanup() { for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done; }
trap 'cleanup; exit 130' INT TERM HUP
wait "${pids[@]}"
rm -rf "$blocks"

passed=0 failed=0
for g in "${wanted[@]}"; do
    line=$(cat "$logs/$g.result" 2>/dev/null || echo "$g: FAILED: no result")
    say "$line"
    case $line in
    *": ok "*) passed=$((passed + 1)) ;;
    *": skipped:"*) ;;
    *)
        failed=$((failed + 1))
        [ -f "$logs/$g.log" ] && tail -n 30 "$logs/$g.log" | grep -v '^@@' | sed "s/^/    $g | /"
        ;;
    esac
done
say "all groups took $(($(date +%s) - started)) s"
if [ $failed = 0 ] && [ -z "${CHECK_DOCS_LOGS:-}" ]; then rm -rf "$logs"; fi
[ $failed = 0 ] || say "logs kept in $logs"
echo "docs: $passed passed, $failed failed"
[ $failed = 0 ]
