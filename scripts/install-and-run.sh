#!/usr/bin/env bash
# Installs what building the plug-ins needs (asking for sudo for the packages only), builds
# the two VST3 bundles in Release with the project's VST3 host and nothing of the tests,
# installs them into the user's ~/.vst3, shows what a host sees of the generator, renders
# ten seconds of LTC at 25 fps from 01:00:00:00 through it and reads the timecode back from
# the file; then plays that file into the reader, which regenerates it, and reads the
# reader's output back. scripts/test.sh builds the same tree again with the tests.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

# Hosts look for plug-ins in the home of the user who runs them, so the bundles go into the
# ~/.vst3 of the user who called sudo, never into root's: the packages are installed as root,
# then everything else runs again as that user, whose files the build and the bundles become.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    if ! sudo -u "$SUDO_USER" sh -c 'test -w "$1" && { [ ! -e "$1/build" ] || test -w "$1/build"; }' - "$root"; then
        echo "install-and-run.sh: run with sudo, but $SUDO_USER cannot write to $root or its build folder. Run it as $SUDO_USER," >&2
        echo "without sudo, from a checkout of your own: it asks for sudo itself to install packages." >&2
        exit 1
    fi
    echo "Run with sudo: the packages are installed as root, the rest runs as $SUDO_USER, so that the"
    echo "plug-ins land in $SUDO_USER's ~/.vst3 (running it without sudo does the same)."
    "$root/scripts/setup.sh" plugins
    exec sudo -u "$SUDO_USER" -H -- "$0" "$@"
fi

"$root/scripts/setup.sh" plugins
mkdir -p "$root/build"
MIRELKA_BUILD_TARGET="MirelkaTimecode_VST3 MirelkaTimecodeReader_VST3 mirelka-vst3-host" \
    "$root/scripts/build.sh" "$build" Release -DMIRELKA_TESTS=OFF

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
