#!/usr/bin/env bash
# Feeds arbitrary bytes to the plug-in as restored state blocks, under the address and
# undefined-behaviour sanitizers: fuzz.sh [SECONDS] (60 by default). The committed seeds
# in tests/fuzz/corpus stay as they are; what the fuzzer finds goes to build/fuzz-corpus.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build/fuzz"

"$root/scripts/setup.sh"
mkdir -p "$root/build"
CC=clang CXX=clang++ MIRELKA_BUILD_TARGET=state_fuzzer "$root/scripts/build.sh" "$build" RelWithDebInfo \
    -DMIRELKA_FUZZ=ON -DMIRELKA_SANITIZE=address,undefined

corpus="$root/build/fuzz-corpus"
mkdir -p "$corpus"
cp "$root"/tests/fuzz/corpus/* "$corpus/"

ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/state_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$root/build/" "$corpus" 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
