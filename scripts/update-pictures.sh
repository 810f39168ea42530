#!/usr/bin/env bash
# When the window is meant to look different: builds the release tree's tests, stores the
# pictures the editor tests take as their new references (tests/editor/snapshots), and
# copies those the README shows into docs/. Look at the pictures before committing them.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/setup.sh"
mkdir -p "$root/build"
MIRELKA_BUILD_TARGET=plugin_tests "$root/scripts/build.sh" "$build" Release -DMIRELKA_TESTS=ON
# Each snapshot test stores what it took and reports itself skipped: nothing is compared.
MIRELKA_UPDATE_SNAPSHOTS=1 "$build/tests/plugin_tests" --gtest_filter='*Snapshots*'

for shown in "$root"/docs/*.png; do
    cp "$root/tests/editor/snapshots/$(basename "$shown")" "$shown"
done
git -C "$root" status --short -- tests/editor/snapshots docs
