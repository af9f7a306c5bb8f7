# One group, on the host: starts its root, answers what its blocks promise with the probes, and
# writes one line to $logs/GROUP.result. Sourced by scripts/check-docs.sh after the others.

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
