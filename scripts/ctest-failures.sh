#!/usr/bin/env bash
# The output of each test that failed in a CTest run's log, as --output-on-failure (or
# CTEST_OUTPUT_ON_FAILURE=1) printed it after the test's line: a long log's last lines, which CI
# shows of a failed fresh root, hold the summary but seldom the test's own words.
# usage: scripts/ctest-failures.sh LOG [LINES]   at most LINES lines of each test (default 150)
# Prints nothing when no test failed.
set -uo pipefail
[ -f "${1:-}" ] || exit 0
awk -v most="${2:-150}" '
    # a test'"'"'s result line, and the next test'"'"'s start or result, or the run'"'"'s summary
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        if (shown) { if (n > most) print "    ... " (n - most) " more lines in the log"; shown = 0 }
        if ($0 ~ /\*\*\*|Not Run|Failed|Exception|SEGFAULT|Timeout/ && $0 !~ /Passed|Skipped/) {
            line = $0; sub(/^ +/, "", line); print "---- " line; shown = 1; n = 0
        }
        next
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ || /^The following tests/ {
        if (shown) { if (n > most) print "    ... " (n - most) " more lines in the log"; shown = 0 }
        next
    }
    shown { n++; if (n <= most) print "    " $0 }
    END { if (shown && n > most) print "    ... " (n - most) " more lines in the log" }
' "$1"
