#!/usr/bin/env bash
# Gives the object files of the checkout at $1 (default .) to uid 1000, the fresh roots' user.
# A root's git clone hard-links those files, and a root run as its user has its clone chowned
# to 1000:1000, which chowns the checkout's own files under whatever clone another root is
# making at that moment: git then refuses that clone ("hardlink different from source").
# Owned so beforehand, that chown changes nothing. Git only reads these files; their folders
# keep their owner, so that the checkout's owner still writes new objects.
[ "$(id -u)" = 0 ] || exit 0
objects=$(git -c safe.directory='*' -C "${1:-.}" rev-parse --path-format=absolute --git-path objects 2>/dev/null) ||
    exit 0
find "$objects" -type f \( ! -user 1000 -o ! -group 1000 \) -exec chown 1000:1000 {} +
