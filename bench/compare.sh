#!/usr/bin/env bash
# Runs two builds of the benchmarks by turns, ROUNDS times each, and prints each benchmark's
# median CPU time in both and their ratio: what a change costs, measured in one run on one
# machine, so that the load of the moment weighs on both alike.
#   bench/compare.sh BEFORE/bench AFTER/bench FILTER [ROUNDS (5)]
set -euo pipefail

before="$1"
after="$2"
filter="$3"
rounds="${4:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for round in $(seq "$rounds"); do
    for side in before after; do
        "${!side}" --benchmark_filter="$filter" --benchmark_out="$out/$side-$round.json" --benchmark_out_format=json > /dev/null
    done
done

printf "%-48s %12s %12s %8s\n" "benchmark (median CPU time)" before after ratio

# Each benchmark of a file: its "name", then its "cpu_time" and "time_unit", a line each.
for side in before after; do
    for file in "$out/$side"-*.json; do
        awk -v side="$side" -F'"' '
            $2 == "name" { name = $4 }
            $2 == "cpu_time" { split ($3, value, /[:, ]+/); time = value[2] }
            $2 == "time_unit" { print side, name, time, $4 }' "$file"
    done
done | sort -k2,2 -k1,1 -k3,3g | awk '
    { key = $2; times[$1, key, ++count[$1, key]] = $3; unit[key] = $4; names[key] = 1 }
    function median (side, key,   n) { n = count[side, key]; return n % 2 ? times[side, key, (n + 1) / 2] : (times[side, key, n / 2] + times[side, key, n / 2 + 1]) / 2 }
    END {
        for (key in names)
        {
            b = median("before", key); a = median("after", key)
            printf "%-48s %9.1f %s %9.1f %s %8.3f\n", key, b, unit[key], a, unit[key], a / b
        }
    }' | sort
