#!/usr/bin/env bash
# Installs what the project needs, builds the VST3 bundle in Release, installs it into
# ~/.vst3 and shows what a host sees of the installed bundle.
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

"$build/mirelka-vst3-host" info "$HOME/.vst3/MirelkaTimecode.vst3"
