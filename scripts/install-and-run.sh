#!/usr/bin/env bash
# Installs what the project needs, builds the VST3 bundles in Release, installs them into
# ~/.vst3, shows what a host sees of the generator, renders ten seconds of LTC at 25 fps
# from 01:00:00:00 through it and reads the timecode back from the file; then plays that file
# into the reader, which regenerates it, and reads the reader's output back.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/setup.sh"
mkdir -p "$root/build"
"$root/scripts/build.sh" "$build" Release

mkdir -p "$HOME/.vst3"
for built in "$build/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3" \
    "$build/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"; do
    rm -rf "$HOME/.vst3/$(basename "$built")"
    cp -R "$built" "$HOME/.vst3/"
    echo "Installed $HOME/.vst3/$(basename "$built")"
done

host="$build/mirelka-vst3-host"
bundle="$HOME/.vst3/MirelkaTimecode.vst3"
wav="$root/build/ltc-25fps.wav"

"$host" info "$bundle"
"$host" render "$bundle" "$wav" --set ltcenabled=1 --set fps=1 --start 3600 --duration 10
"$host" decode "$wav" --fps 25

reader="$HOME/.vst3/MirelkaTimecode Reader.vst3"
"$host" render "$reader" "$root/build/ltc-read.wav" --input "$wav" --set regenerate=1 --duration 10
"$host" decode "$root/build/ltc-read.wav" --fps 25
