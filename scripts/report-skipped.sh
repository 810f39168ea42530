#!/usr/bin/env bash
# Says once what the test runs did not check, and why: report-skipped.sh DIR, where DIR
# holds one file per run (its name the run's), each line "Suite.Test: reason".
set -euo pipefail

echo "== Not checked in this run"

if ! cat "$1"/* 2>/dev/null | grep -q .; then
    echo "every test ran"
    exit 0
fi

for log in "$1"/*; do
    sed "s/^/$(basename "$log")\t/" "$log"
done | tr -d '\r' | sort -u | awk -F'\t' '
    { if ($2 in runs) runs[$2] = runs[$2] ", " $1; else runs[$2] = $1 }
    END { for (test in runs) print test " (" runs[test] ")" }' | sort
