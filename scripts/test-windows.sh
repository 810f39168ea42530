#!/usr/bin/env bash
# Cross-builds the plug-in and its tests for Windows x86-64 with MinGW-w64 and runs the
# tests under Wine, headless. The Windows bundle is left in
# build/windows/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"

MIRELKA_BUILD_TARGET="MirelkaTimecode_VST3 core_tests plugin_tests" \
    "$root/scripts/build.sh" "$build" Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake"

echo "== Windows bundle: it needs no DLL but Windows' own"
bundle_module="$build/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3/Contents/x86_64-win/MirelkaTimecode.vst3"
imports="$(x86_64-w64-mingw32-objdump -p "$bundle_module" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)"
echo "$imports" | tr '\n' ' '; echo
windows_own='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32)\.dll$'
if echo "$imports" | grep -Evq "$windows_own"; then
    echo "the bundle needs DLLs Windows does not ship: $(echo "$imports" | grep -Ev "$windows_own" | tr '\n' ' ')"
    exit 1
fi

echo "== Windows tests under Wine: core"
timeout 900 "$root/scripts/wine.sh" "$build/tests/core_tests.exe" --gtest_brief=1

# Wine binds a UDP socket bound to one address to the whole interface, so that two loopback
# receivers on the Art-Net port cannot be told apart: the test that needs two is left out.
echo "== Windows tests under Wine: processor and outputs"
timeout 900 "$root/scripts/wine.sh" "$build/tests/plugin_tests.exe" --gtest_brief=1 \
    --gtest_filter=-OutputsArtNet.NewDestinationTakesOverAtTheNextFrame
