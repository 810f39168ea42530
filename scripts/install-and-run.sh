#!/usr/bin/env bash
# Installs what the project needs, builds the VST3 bundle in Release, installs it into
# ~/.vst3, shows what a host sees of it, then renders ten seconds of LTC at 25 fps from
# 01:00:00:00 through it and reads the timecode back from the file.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/setup.sh"
mkdir -p "$root/build"
"$root/scripts/build.sh" "$build" Release

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/MirelkaTimecode.vst3"
cp -R "$build/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/MirelkaTimecode.vst3"

host="$build/mirelka-vst3-host"
bundle="$HOME/.vst3/MirelkaTimecode.vst3"
wav="$root/build/ltc-25fps.wav"

"$host" info "$bundle"
"$host" render "$bundle" "$wav" --set ltcenabled=1 --set fps=1 --start 3600 --duration 10
"$host" decode "$wav" --fps 25
