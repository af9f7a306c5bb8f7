# shellcheck shell=bash
# Fresh roots at once on a small machine: .ci/run's ./test.sh and checks, and check-docs'
# groups, take a slot each for as long as they run, from one pool in the folder SLOTS_DIR
# names. Sourced by .ci/run and scripts/check-docs.sh.
#
# The bound: half as many again as the cores, below 8 cores; from 8 on none (every root of a
# release at once, as before). Measured on 2 cores (taskset -c 0,1, /proc/stat's busy time of
# those two): ./test.sh alone, in 743 s, kept them 65 % busy; two roots at a time (CI's
# check-readme and bench groups, then check-docs' linux group beside bench) 56 % over their
# first 7 minutes, from about 85 % while both built down to a few per cent while a root
# fetched its packages, and about 50 % for the linux group's build and suite beside bench. So
# a root carries about half of 2 cores, and three at once about all of them; eleven at once,
# a release's whole check, starved a test whose poll waits 20 s (the linux group's
# Wayland.TheFirstFrameIsBlackAndTheNextGrey).
slots_full=8

slots_bound() { # -> how many roots at once on this machine, or nothing for no bound
    local cores
    cores=$(nproc)
    [ "$cores" -ge "$slots_full" ] || echo $((cores + (cores + 1) / 2))
}

# A new pool of N slots; its folder.
slots_make() { # N
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/slots.XXXXXX")
    echo "$1" >"$dir/bound"
    mkdir "$dir/queue"
    echo "$dir"
}

# Waits until a slot is free and this waiter is first in the queue: by PRIORITY (0 first; the
# slowest check goes first so that it does not end the run alone), then by arrival. Leaves the
# slot taken in slot_held. Nothing to wait for without SLOTS_DIR.
slot_take() { # PRIORITY NAME
    slot_held=''
    [ -n "${SLOTS_DIR:-}" ] || return 0
    local ticket i bound holder
    bound=$(cat "$SLOTS_DIR/bound")
    ticket=$SLOTS_DIR/queue/$1.$(date +%s%N).$BASHPID.$2
    : >"$ticket"
    local first
    while :; do
        # shellcheck disable=SC2012 # names of our own making, no odd characters
        first=$(ls "$SLOTS_DIR/queue" | sort -t. -k1,1n -k2,2n | head -n 1)
        # a waiter that was ended while it waited leaves its ticket
        if [ -n "$first" ] && ! kill -0 "$(cut -d. -f3 <<<"$first")" 2>/dev/null; then
            rm -f "$SLOTS_DIR/queue/$first"
            continue
        fi
        if [ "$first" = "${ticket##*/}" ]; then
            for i in $(seq "$bound"); do
                # and one ended while it ran, its slot
                read -r holder _ 2>/dev/null <"$SLOTS_DIR/slot.$i/by" &&
                    ! kill -0 "$holder" 2>/dev/null && rm -rf "$SLOTS_DIR/slot.$i"
                if mkdir "$SLOTS_DIR/slot.$i" 2>/dev/null; then
                    echo "$BASHPID $2" >"$SLOTS_DIR/slot.$i/by"
                    rm -f "$ticket"
                    slot_held=$SLOTS_DIR/slot.$i
                    return 0
                fi
            done
        fi
        sleep 1
    done
}

slot_give() {
    [ -z "${slot_held:-}" ] || rm -rf "$slot_held"
    slot_held=''
}
