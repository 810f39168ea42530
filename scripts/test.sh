#!/usr/bin/env bash
# Builds and runs the whole test suite: once as released, once with the address and
# undefined-behaviour sanitizers, once with the thread sanitizer; both plug-ins in Ardour, a
# host that shares no code with them; the clock and output tests and the audio thread's
# waits once more on the platform layer that macOS takes; cross-built for Windows and run
# under Wine; and fuzzes the restoring of state blocks for a minute.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh"
mkdir -p "$root/build"

# Tests that cannot check what they are for on this machine (no right to a network namespace,
# no context-switch counts) skip, and note why here; the list closes the run.
skipped="$root/build/skipped-tests"
rm -rf "$skipped"
mkdir -p "$skipped"
export MIRELKA_SKIPPED_DIR="$skipped"
# Listed also when a run fails and ends the command.
trap '"$root/scripts/report-skipped.sh" "$skipped"' EXIT

# With the tests, also where the first command built this tree without them.
"$root/scripts/build.sh" "$root/build/release" Release -DMIRELKA_TESTS=ON
# GCC's undefined-behaviour sanitizer leaves out float-to-int overflow unless named.
"$root/scripts/build.sh" "$root/build/asan" RelWithDebInfo -DMIRELKA_SANITIZE=address,undefined,float-cast-overflow -DMIRELKA_TOOLS=OFF
"$root/scripts/build.sh" "$root/build/tsan" RelWithDebInfo -DMIRELKA_SANITIZE=thread -DMIRELKA_TOOLS=OFF
# The portable platform layer, which macOS takes, built and run on Linux.
"$root/scripts/build.sh" "$root/build/portable" Release -DMIRELKA_PORTABLE_PLATFORM=ON -DMIRELKA_TOOLS=OFF

echo "== Windows"
"$root/scripts/test-windows.sh"

echo "== Fuzzing restored state blocks"
"$root/scripts/fuzz.sh" 60

echo "== Tests, release build"
MIRELKA_SKIPPED_LOG="$skipped/release" ctest --test-dir "$root/build/release" --output-on-failure -j2

echo "== Both plug-ins in Ardour"
"$root/scripts/test-hosts.sh"

echo "== Clock and output tests, and the audio thread's waits, portable platform layer"
MIRELKA_SKIPPED_LOG="$skipped/portable" ctest --test-dir "$root/build/portable" --output-on-failure -j2 -L outputs
MIRELKA_SKIPPED_LOG="$skipped/portable" ctest --test-dir "$root/build/portable" --output-on-failure -R ProcessorAllocations

echo "== Tests, thread sanitizer"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" MIRELKA_SKIPPED_LOG="$skipped/tsan" \
    ctest --test-dir "$root/build/tsan" --output-on-failure -j2

echo "== Tests, address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 MIRELKA_SKIPPED_LOG="$skipped/asan" \
    ctest --test-dir "$root/build/asan" --output-on-failure -j2
