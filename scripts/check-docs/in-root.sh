# shellcheck shell=bash disable=SC2016
# The script a group's root runs, made from its blocks. Sourced by scripts/check-docs.sh after
# groups.sh and blocks.sh.

# The script a group's root runs: the blocks in one shell, so that a block's exports and cd
# reach the next, each ended at its first failing command. A block that runs until it is ended
# runs in the background, in a process group of its own, until the host has looked at it; the
# host answers in /tmp/check-docs-answer.N inside the root. A block that opens a page in the
# browser runs but for that last line, and the host opens the file in its own browser.
# With "fresh", the script of the package group's second root: the blocks but for the lines
# that make the package, which the host has put in the root's project folder.
driver_for() { # GROUP [fresh] -> the script
    local g=$1 fresh=${2:-} i kind prefix line
    block_text() { # FILE -> its text, but for the lines that make the package in a fresh root
        if [ -n "$fresh" ]; then grep -vE "$package_maker" "$1"; else cat "$1"; fi
    }
    cat <<'EOF'
set -m
# Whoever types the blocks answers apt's question with yes.
echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90check-docs-yes
# A test that fails prints its own output into the log, whatever a block's ctest asks for.
export CTEST_OUTPUT_ON_FAILURE=1
EOF
    # A machine that has been in use has its package lists; a fresh root has none until one of
    # the project's scripts fetches them, and there none runs.
    [ -n "$fresh" ] && echo 'apt-get update -qq'
    cat <<'EOF'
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
            printf 'set -e; eval "$(echo %s | base64 -d)"; set +e\n' "$(block_text "$blocks/$i.txt" | base64 -w0)" ;;
        page:*)
            line=$(grep -nvE '^[[:space:]]*(#.*)?$' "$blocks/$i.txt" | tail -n 1 | cut -d: -f1)
            printf 'set -e; eval "$(echo %s | base64 -d)"; set +e\n' "$(sed "${line}d" "$blocks/$i.txt" | block_text /dev/stdin | base64 -w0)"
            printf '(page=$(realpath -e %q) && echo "@@check-docs page %s $page" && exec sleep 3600) & ask_host %s page $!\n' \
                "${kind#page:}" "$i" "$i" ;;
        *)
            printf '(set -e; eval "$(echo %s | base64 -d)") & ask_host %s %s $!\n' \
                "$(block_text "$blocks/$i.txt" | base64 -w0)" "$i" "$kind" ;;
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
    if [ -n "${package_file[$g]:-}" ] && [ -z "$fresh" ]; then
        # Errors and warnings alike: a warning here is one a user of that release's tools sees.
        # Then the package is handed to the host for the second root.
        cat <<EOF
echo "@@check-docs block lintian plain"
set -e; DEBIAN_FRONTEND=noninteractive apt-get install -qq lintian >/dev/null; set +e
lintian --fail-on error,warning ${package_file[$g]} 2>&1 | grep -v 'running with root privileges'
[ "\${PIPESTATUS[0]}" = 0 ] && echo "@@check-docs lintian clean"
echo "@@check-docs block keep keep"
for f in ${package_file[$g]}; do echo "@@check-docs keep \$PWD/\$f"; done
(exec sleep 3600) & ask_host keep keep \$!
EOF
    fi
    echo 'echo "@@check-docs done"'
}
