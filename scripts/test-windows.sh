#!/usr/bin/env bash
# Cross-builds the plug-in, its tests and the host tool for Windows x86-64 with MinGW-w64,
# runs the tests under Wine, headless, and holds the Windows bundle against the Linux one
# of build/release, which must be built. The Windows bundle is left in
# build/windows/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"

MIRELKA_BUILD_TARGET="MirelkaTimecode_VST3 MirelkaTimecodeReader_VST3 core_tests plugin_tests mirelka-vst3-host mirelka-clock-timing" \
    "$root/scripts/build.sh" "$build" Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake"

echo "== Windows bundles: they need no DLL but Windows' own"
windows_own='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32)\.dll$'
for name in MirelkaTimecode "MirelkaTimecode Reader"; do
    bundle_module="$build/${name// /}_artefacts/Release/VST3/$name.vst3/Contents/x86_64-win/$name.vst3"
    imports="$(x86_64-w64-mingw32-objdump -p "$bundle_module" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)"
    echo "$name: $(echo "$imports" | tr '\n' ' ')"
    if echo "$imports" | grep -Evq "$windows_own"; then
        echo "the bundle needs DLLs Windows does not ship: $(echo "$imports" | grep -Ev "$windows_own" | tr '\n' ' ')"
        exit 1
    fi
done

# Under the test command, what is left out or skips is noted for its closing list.
skip_log=""
[ -z "${MIRELKA_SKIPPED_DIR:-}" ] || skip_log="$MIRELKA_SKIPPED_DIR/windows"

echo "== Windows tests under Wine: core"
MIRELKA_SKIPPED_LOG="${skip_log:+Z:$skip_log}" timeout 900 "$root/scripts/wine.sh" "$build/tests/core_tests.exe" --gtest_brief=1

# Wine binds a UDP socket bound to one address to the whole interface, so that two loopback
# receivers on the Art-Net port cannot be told apart: the test that needs two is left out.
echo "== Windows tests under Wine: processor and outputs"

if [ -n "$skip_log" ]; then
    echo "OutputsArtNet.NewDestinationTakesOverAtTheNextFrame: left out, as Wine cannot tell two loopback receivers on one port apart" >> "$skip_log"
fi

MIRELKA_SKIPPED_LOG="${skip_log:+Z:$skip_log}" timeout 900 "$root/scripts/wine.sh" "$build/tests/plugin_tests.exe" --gtest_brief=1 \
    --gtest_filter=-OutputsArtNet.NewDestinationTakesOverAtTheNextFrame

echo "== Windows bundle against the Linux bundle"
linux_host="$root/build/release/mirelka-vst3-host"
linux_bundle="$root/build/release/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3"
windows_bundle="$build/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3"
work="$build/against-linux"
rm -rf "$work"
mkdir -p "$work"

# The Windows host runs under Wine, where drive Z: is the Linux root.
windows_host() { timeout 600 "$root/scripts/wine.sh" "$build/mirelka-vst3-host.exe" "$@" | tr -d '\r'; }

echo "-- what a host sees of it, field for field"
"$linux_host" info "$linux_bundle" | sed "s|$linux_bundle|BUNDLE|g" > "$work/linux.info"
windows_host info "Z:$windows_bundle" | sed "s|Z:$windows_bundle|BUNDLE|g; s|\\\\|/|g" > "$work/windows.info"
diff -u "$work/linux.info" "$work/windows.info"
grep -qx "  parameters 1, the bypass among them" "$work/windows.info" # no stand-ins for MIDI controllers

echo "-- a new instance's state is the stored fixture"
windows_host state "Z:$windows_bundle" "Z:$work/windows-fresh.state"
cmp "$root/tests/data/fresh-instance.state" "$work/windows-fresh.state"

echo "-- a block saved by one loads in the other unchanged"
settings=(--set fps=2 --set "midistring=Desk & Co" --set streamId=7 --set offsetenabled=1 --set offsetval=-3600000 --set mtcArtnetDelayMs=40)
windows_host state "Z:$windows_bundle" "Z:$work/saved-on-windows.state" "${settings[@]}"
"$linux_host" state "$linux_bundle" "$work/saved-on-linux.state" "${settings[@]}"
cmp "$work/saved-on-windows.state" "$work/saved-on-linux.state"
"$linux_host" state "$linux_bundle" "$work/windows-loaded-on-linux.state" --load "$work/saved-on-windows.state"
windows_host state "Z:$windows_bundle" "Z:$work/linux-loaded-on-windows.state" --load "Z:$work/saved-on-linux.state"
cmp "$work/saved-on-windows.state" "$work/windows-loaded-on-linux.state"
cmp "$work/saved-on-linux.state" "$work/linux-loaded-on-windows.state"

echo "-- ten seconds of LTC with user bits, the same to the bit"
for fps in 1 2; do
    user_bits="$([ "$fps" = 1 ] && echo "2026-12-13 +01:00" || echo 0A1B2C3D)"
    render=(--set ltcenabled=1 --set "fps=$fps" --set "userBits=$user_bits" --start 3600 --duration 10)
    "$linux_host" render "$linux_bundle" "$work/linux-$fps.wav" "${render[@]}" > /dev/null
    windows_host render "Z:$windows_bundle" "Z:$work/windows-$fps.wav" "${render[@]}" > /dev/null
    cmp "$work/linux-$fps.wav" "$work/windows-$fps.wav"
    "$linux_host" decode "$work/windows-$fps.wav" --fps "$([ "$fps" = 1 ] && echo 25 || echo 29.97)"
done

echo "-- ten seconds of LTC at a level set, on both channels, with SMPTE's edges, the same to the bit"
render=(--set ltcenabled=1 --set fps=3 --set ltcLevel=-17.5 --set ltcChannel=2 --set smpteRiseTime=1 --rate 44100 --start 3600 --duration 10)
"$linux_host" render "$linux_bundle" "$work/linux-signal.wav" "${render[@]}" > /dev/null
windows_host render "Z:$windows_bundle" "Z:$work/windows-signal.wav" "${render[@]}" > /dev/null
cmp "$work/linux-signal.wav" "$work/windows-signal.wav"
"$linux_host" decode "$work/windows-signal.wav" --fps 30

echo "-- ten seconds of LTC at the project's 30 fps from 00:59:30:00, as the host reports them"
render=(--set ltcenabled=1 --set followProject=1 --frame-rate 30 --project-start 3570 --duration 10)
"$linux_host" render "$linux_bundle" "$work/linux-project.wav" "${render[@]}" > /dev/null
windows_host render "Z:$windows_bundle" "Z:$work/windows-project.wav" "${render[@]}" > /dev/null
cmp "$work/linux-project.wav" "$work/windows-project.wav"
"$linux_host" decode "$work/windows-project.wav" --fps 30

echo "-- the reader reads the Linux bundle's LTC as on Linux: the same regenerated LTC to the bit"
linux_reader="$root/build/release/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"
windows_reader="$build/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"
"$linux_host" info "$linux_reader" | sed "s|$linux_reader|BUNDLE|g" > "$work/linux-reader.info"
windows_host info "Z:$windows_reader" | sed "s|Z:$windows_reader|BUNDLE|g; s|\\\\|/|g" > "$work/windows-reader.info"
diff -u "$work/linux-reader.info" "$work/windows-reader.info"
render=(--input "$work/linux-1.wav" --set regenerate=1 --set ltcChannel=2 --duration 10)
"$linux_host" render "$linux_reader" "$work/linux-read.wav" "${render[@]}" > /dev/null
windows_host render "Z:$windows_reader" "Z:$work/windows-read.wav" "${render[@]/#$work/Z:$work}" > /dev/null
cmp "$work/linux-read.wav" "$work/windows-read.wav"
"$linux_host" decode "$work/windows-read.wav" --fps 25

echo "-- Art-Net played in real time reaches a Linux socket, one packet per frame, on time"
# play_artnet NAME ADDRESS STAMPS HOST BUNDLE: plays five seconds at 25 fps from one hour in,
# with a receiver on ADDRESS that checks the packets and keeps their kernel receive stamps.
play_artnet() {
    local name="$1" address="$2" stamps="$3" host="$4" bundle="$5"
    python3 "$root/tools/artnetcheck/receive_artnet.py" receive "$address" 8 25 110 "$work/$name.received" > "$work/$name.receiver" &
    local receiver=$!
    until grep -q listening "$work/$name.receiver" 2> /dev/null; do sleep 0.1; done
    "$host" play "$bundle" --set artnetenabled=1 --set "ip=$address" --set fps=1 --start 3600 --duration 5 --stamps "$stamps" > /dev/null
    wait "$receiver" || { cat "$work/$name.receiver"; return 1; }
    tail -n 1 "$work/$name.receiver"
}
play_artnet linux 127.0.0.31 "$work/linux.stamps" "$linux_host" "$linux_bundle"
play_artnet windows 127.0.0.32 "Z:$work/windows.stamps" windows_host "Z:$windows_bundle"
echo "   after the host reached each frame, Linux:           $(python3 "$root/tools/artnetcheck/receive_artnet.py" lateness "$work/linux.received" "$work/linux.stamps" 25)"
echo "   after the host reached each frame, Windows on Wine: $(python3 "$root/tools/artnetcheck/receive_artnet.py" lateness "$work/windows.received" "$work/windows.stamps" 25)"

echo "-- the window opens, refreshes for a second and closes, three times more without the heap growing"
MIRELKA_WINE_DISPLAY=1 xvfb-run -a "$root/scripts/wine.sh" "$build/mirelka-vst3-host.exe" editor "Z:$windows_bundle" --seconds 1 --again 3 2>&1 \
    | tr -d '\r' | grep -v '^X connection'

echo "== The release files, installed and uninstalled under Wine"
"$root/scripts/test-release.sh"
