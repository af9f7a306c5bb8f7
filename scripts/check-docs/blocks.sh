# The block parser: every fenced block of README.md and docs/*.md, and which group each shell
# block belongs to; and what a block does, read from its last command. Sourced by
# scripts/check-docs.sh after groups.sh.

# blocks/N.meta: "FILE<TAB>HEADING<TAB>INFO", blocks/N.txt: the block's text
read_blocks() { # FOLDER -> the number of blocks written there
    local out=$1 page n=0
    for page in README.md docs/*.md; do
        [ -f "$page" ] || continue
        n=$(awk -v out="$out" -v page="$page" -v n="$n" '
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
    echo "$n"
}
is_shell() { case $1 in "" | sh | bash | shell | console) return 0 ;; esac; return 1; }
# Fills group_blocks with the shell blocks of each group; 1 when a block belongs to none, or
# the readme group holds another command than the two check-readme runs.
declare -A group_blocks=()
group_the_blocks() { # N
    local i file heading info g unknown=0
    for i in $(seq "$1"); do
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
    return $unknown
}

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
