# The host's looks at what a root's block shows: an X window on the group's Xvfb, a served or
# opened page in headless Chromium, a Wayland window in sway's tree inside the root. Sourced by
# scripts/check-docs.sh.

windows_200() { # DISPLAY -> the ids of its 200x200 windows
    xwininfo -root -tree -display "$1" 2>/dev/null | awk '$0 ~ /[[:space:]]200x200[+-]/ { print $1 }'
}
look_window() { # DISPLAY LOG N -> 0 when a 200x200 window is there, and still 5 s later
    local display=$1 log=$2 t0 id
    t0=$(date +%s)
    # A block may install, build and run a whole suite under qemu before its window opens: on a
    # busy machine that took more than 15 minutes.
    while [ $(($(date +%s) - t0)) -lt 1800 ]; do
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
