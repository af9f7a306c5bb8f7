# shellcheck shell=bash
# One group, on the host: starts its root, answers what its blocks promise with the probes, and
# writes one line to $logs/GROUP.result. Sourced by scripts/check-docs.sh after the others.

# One root of group G, named NAME (its logs are $logs/NAME.*): runs SCRIPT on a copy of
# CHECKOUT, answers its looks, and leaves its exit status in root_rc, what it showed in
# root_shown and the last block it began in root_block.
run_root() { # G NAME CHECKOUT SCRIPT [ARCH]: ARCH's root in place of this machine's
    local g=$1 name=$2 log=$logs/$2.log line n kind root pgid answer answered=0 path
    root_shown=''
    rm -f "$logs/$name.pgid"
    local user_opt=() wrapper=()
    [ -n "${as_user[$g]:-}" ] && user_opt=(--user)
    [ -n "${5:-}" ] && wrapper=("$project/scripts/$5-root.sh")
    "${wrapper[@]}" "$tools/run-in-root" "${runner_opts[@]}" "${user_opt[@]}" --timeout 2400 ${display:+--display "$display"} \
        --pidfile "$logs/$name.pgid" --log "$log" "$3" "$4" >"$logs/$name.runner.log" 2>&1 &
    runner=$!
    # run-in-root ends its command and removes its root on TERM
    trap 'kill -TERM "$runner" 2>/dev/null; wait "$runner"; [ -n "$xvfb" ] && kill "$xvfb"; exit 1' TERM
    while kill -0 "$runner" 2>/dev/null; do
        line=$(grep '^@@check-docs look ' "$log" 2>/dev/null | sed -n "$((answered + 1))p")
        if [ -z "$line" ]; then sleep 1; continue; fi
        read -r _ _ n kind <<<"$line"
        answered=$((answered + 1))
        answer=fail
        pgid=$(cat "$logs/$name.pgid" 2>/dev/null)
        root=/proc/$pgid/root
        case $kind in
        window:*)
            look_window "$display" "$log" "$n" && answer=ok root_shown+=" $kind" ;;
        wayland:*)
            if [ -n "$pgid" ] && look_wayland "$pgid" "$log" "$n" 2>>"$log.host"; then answer=ok root_shown+=" $kind"; fi ;;
        server)
            if look_server "$log" "$n" 2>>"$log.host"; then answer=ok root_shown+=" served"; fi ;;
        page)
            if look_page "$log" "$n" "$pgid" 2>>"$log.host"; then answer=ok root_shown+=" page"; fi ;;
        keep)
            # the root's package, into the folder that the second root is given
            answer=ok
            mkdir -p "$logs/$g.fresh/dist"
            while read -r path; do
                cp "$root$path" "$logs/$g.fresh/dist/" 2>>"$log.host" || answer=fail
            done < <(sed -n 's/^@@check-docs keep //p' "$log")
            ;;
        esac
        echo "@@check-docs host: $kind of block $n: $answer" >>"$log.host"
        # the root is gone when its command has ended meanwhile
        [ -n "$pgid" ] && { echo "$answer" >"$root/tmp/check-docs-answer.$n.part" &&
            mv "$root/tmp/check-docs-answer.$n.part" "$root/tmp/check-docs-answer.$n"; } 2>/dev/null
        if [ $answer = ok ]; then
            [ -n "$display" ] && window_gone "$display" "$log" "$n"
            [ -n "$pgid" ] && : 2>/dev/null >"$root/tmp/check-docs-answer.$n.gone"
        fi
    done
    wait "$runner"
    root_rc=$?
    trap - TERM
    # what the plain blocks promise, read from their output
    grep -qE '^100% tests passed' "$log" && root_shown+=" ctest"
    grep -q '^@@check-docs removed$' "$log" && root_shown+=" removed"
    grep -q '^@@check-docs lintian clean$' "$log" && root_shown+=" lintian"
    grep -q '^| frames drawn |' "$log" && grep -q '^springBodyUpdate' "$log" && root_shown+=" bench"
    grep -q '^@@check-docs done' "$log" || { [ "$root_rc" != 0 ] || root_rc=1; }
    root_block=$(grep '^@@check-docs block ' "$log" | tail -n 1 | cut -d' ' -f3)
}

fault_of_root() { # PROMISED -> what went wrong in the last root, or nothing
    local p missing='' rest=" $root_shown "
    for p in $1; do
        case $rest in *" $p "*) rest=${rest/ $p / } ;; *) missing+=" $p" ;; esac
    done
    [ "$root_rc" = 0 ] && [ -z "$missing" ] && return
    [ "$root_rc" = 0 ] || printf 'exit %s in the block of %s; ' "$root_rc" "$(block_name "$root_block")"
    [ -z "$missing" ] || printf 'not shown:%s; ' "$missing"
}

block_name() { # N -> where block N is on the pages
    local file heading
    case $1 in
    '') echo '?' ;;
    lintian) echo "lintian on the package" ;;
    keep) echo "the package's handing over" ;;
    *.installed)
        IFS=$'\t' read -r file heading _ <"$blocks/${1%.installed}.meta"
        echo "$file, \"$heading\" (the installed program)" ;;
    *)
        IFS=$'\t' read -r file heading _ <"$blocks/$1.meta"
        echo "$file, \"$heading\"" ;;
    esac
}

run_group() { # GROUP
    local g=$1 display='' xvfb='' t0 shown fault fresh='' fresh_fault=''
    t0=$(date +%s)
    if [[ ${promised[$g]} == *window* ]]; then
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$logs/$g.display" 2>"$logs/$g.xvfb.log" &
        xvfb=$!
        for _ in $(seq 100); do [ -s "$logs/$g.display" ] && break; sleep 0.1; done
        [ -s "$logs/$g.display" ] || { echo "$g: FAILED: no Xvfb" >"$logs/$g.result"; return; }
        display=:$(head -n 1 "$logs/$g.display")
    fi
    run_root "$g" "$g" "$project" "$(driver_for "$g")"
    shown=$root_shown
    fault=$(fault_of_root "${promised[$g]}")
    # the package goes on to its second root whenever it was made and handed over
    if [ -n "${package_file[$g]:-}" ] && [ "$root_rc" = 0 ]; then
        run_root "$g" "$g.fresh" "$logs/$g.fresh" "$(driver_for "$g" fresh)" "${package_root[$g]:-}"
        fresh="; on a fresh root:$root_shown"
        fresh_fault=$(fault_of_root "$fresh_promised")
    fi
    [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
    local took=$(($(date +%s) - t0))
    if [ -z "$fault$fresh_fault" ]; then
        echo "$g: ok in $took s:$shown$fresh" >"$logs/$g.result"
    elif [ -n "$fault" ]; then
        echo "$g: FAILED in $took s: ${fault}shown:$shown$fresh (log: $logs/$g.log)" >"$logs/$g.result"
    else
        echo "$g: FAILED in $took s: on a fresh root, ${fresh_fault}shown:$shown$fresh (log: $logs/$g.fresh.log)" >"$logs/$g.result"
    fi
}
