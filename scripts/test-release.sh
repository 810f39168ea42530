#!/usr/bin/env bash
# Makes the release files as scripts/package.sh does, into build/windows/dist-test, and tries
# them as a user would: packaging that cannot finish (a tool missing or failing, a build
# failing) stops and leaves nothing; the release twice gives the same bytes; the installer is
# a 64-bit program; run silently in a Wine prefix of its own it installs the bundles that the
# Windows host loads from the common VST3 folder, installs again over itself, and uninstalls
# without a trace; the Linux archive unpacks to a bundle the Linux host loads. Needs the host
# tools of build/release and build/windows, which scripts/test-windows.sh builds.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
dist="$build/dist-test"
work="$build/release-test"
prefix="$build/wine-prefix-install"
rm -rf "$dist" "$work" "$prefix"
mkdir -p "$work"

package() { MIRELKA_PACKAGE_ANY_TREE=1 MIRELKA_DIST_DIR="$1" "$root/scripts/package.sh" > "$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }; }
in_prefix() { MIRELKA_WINE_PREFIX="$prefix" timeout 600 "$root/scripts/wine.sh" "$@" | tr -d '\r'; }

version="$(sed -n 's/^project (MirelkaTimecode VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
name="MirelkaTimecode-$version"
windows_bundle="$build/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3"
windows_reader="$build/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"
linux_host="$root/build/release/mirelka-vst3-host"
windows_host="$build/mirelka-vst3-host.exe"

# Packaging that cannot finish stops, says why, and leaves no file in its dist folder.
expect_stop() { # PATH CASE REASON
    if PATH="$1" MIRELKA_PACKAGE_ANY_TREE=1 MIRELKA_DIST_DIR="$work/$2" "$root/scripts/package.sh" > /dev/null 2> "$work/$2.err"; then
        echo "packaging went on: $2"
        exit 1
    fi
    grep -q "$3" "$work/$2.err" || { echo "packaging stopped without saying \"$3\":"; cat "$work/$2.err"; exit 1; }
    [ -z "$(find "$work/$2" -type f 2> /dev/null)" ] || { echo "packaging left files behind: $2"; exit 1; }
}

echo "-- without makensis, packaging stops at once"
mkdir -p "$work/no-makensis-bin" "$work/failing-bin"
for tool in bash dirname cmake ninja git python3 sha256sum x86_64-w64-mingw32-g++-posix; do
    ln -s "$(command -v "$tool")" "$work/no-makensis-bin/$tool"
done
expect_stop "$work/no-makensis-bin" no-makensis "makensis is missing"

echo "-- a Windows build that fails stops packaging"
printf '#!/bin/sh\ncase "$*" in *build/windows*) echo "the Windows tree does not build" >&2; exit 1 ;; esac\nexec "%s" "$@"\n' \
    "$(command -v cmake)" > "$work/failing-bin/cmake"
chmod +x "$work/failing-bin/cmake"
expect_stop "$work/failing-bin:$PATH" failing-windows-build "the Windows build failed"

echo "-- makensis failing halfway through the installer leaves no part of it"
rm "$work/failing-bin/cmake"
printf '#!/bin/sh\nfor arg; do case "$arg" in -DOUTFILE=*) echo "half an installer" > "${arg#-DOUTFILE=}" ;; esac; done\nexit 1\n' \
    > "$work/failing-bin/makensis"
chmod +x "$work/failing-bin/makensis"
expect_stop "$work/failing-bin:$PATH" failing-makensis "makensis could not make the installer"

# Bundle files older than their objects make each packaging link the bundles anew.
relink_bundles() { find "$windows_bundle" "$windows_reader" "$root/build/release/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3" -type f -exec touch -d @0 {} +; }

echo "-- the release files of $version, twice: the same bytes, the bundles linked anew each time"
relink_bundles
package "$dist"
(cd "$dist" && sha256sum -c --quiet SHA256SUMS)
relink_bundles
package "$work/again"
for file in "$name-windows-x64.zip" "$name-linux-x64.tar.gz" "$name-windows-x64-setup.exe" SHA256SUMS; do
    cmp "$dist/$file" "$work/again/$file"
done
ls -l "$dist" | awk 'NR > 1 { print "   " $5 " bytes  " $9 }'

echo "-- the installer is an x86-64 program, which a 32-bit Windows refuses to start"
installer="$dist/$name-windows-x64-setup.exe"
pe_header="$(od -An -tu4 -j60 -N4 "$installer" | tr -d ' ')"
machine="$(od -An -tx2 -j$((pe_header + 4)) -N2 "$installer" | tr -d ' ')"
[ "$machine" = 8664 ] || { echo "the installer's machine type is $machine, not x86-64 (8664)"; exit 1; }

echo "-- every name carries the version the host reads from the bundle"
"$linux_host" info "$root/build/release/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3" | grep -q "^instance: .*, version \"$version\","

installed="$prefix/drive_c/Program Files/Common Files/VST3/MirelkaTimecode.vst3"
installed_reader="$prefix/drive_c/Program Files/Common Files/VST3/MirelkaTimecode Reader.vst3"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MirelkaTimecode'
expect_installed() {
    diff -r "$windows_bundle" "$installed"
    diff -r "$windows_reader" "$installed_reader"
    in_prefix "$windows_host" info 'C:\Program Files\Common Files\VST3\MirelkaTimecode Reader.vst3' | grep -q "^instance: \"MirelkaTimecode Reader\" .*, version \"$version\","
    in_prefix "$windows_host" info 'C:\Program Files\Common Files\VST3\MirelkaTimecode.vst3' | grep -q "^instance: .*, version \"$version\","
    in_prefix "$windows_host" state 'C:\Program Files\Common Files\VST3\MirelkaTimecode.vst3' "Z:$work/installed.state"
    cmp "$root/tests/data/fresh-instance.state" "$work/installed.state"
    in_prefix reg query "$uninstall_key" > "$work/uninstall-entry"
    for value in "DisplayName.*MirelkaTimecode" "DisplayVersion.*$version" "Publisher.*Mirelka" "EstimatedSize.*0x" "QuietUninstallString.*Uninstall.exe\" /S"; do
        grep -q "$value" "$work/uninstall-entry" || { echo "the uninstall entry lacks $value:"; cat "$work/uninstall-entry"; exit 1; }
    done
}

echo "-- installed silently, the bundle is the one built and the host loads it from the common VST3 folder"
in_prefix "$installer" /S
expect_installed

echo "-- installed again over it"
in_prefix "$installer" /S
expect_installed

echo "-- uninstalled silently: nothing of the plug-in is left"
in_prefix 'C:\Program Files\MirelkaTimecode\Uninstall.exe' /S
in_prefix --wait
[ ! -e "$installed" ] || { echo "the bundle is still installed"; exit 1; }
[ ! -e "$installed_reader" ] || { echo "the reader's bundle is still installed"; exit 1; }
[ ! -e "$prefix/drive_c/Program Files/MirelkaTimecode" ] || { echo "the uninstaller's folder is still there"; exit 1; }
if in_prefix reg query "$uninstall_key" > /dev/null 2>&1; then
    echo "the uninstall entry is still there"
    exit 1
fi
leftovers="$(find "$prefix/drive_c" -iname '*mirelka*' | grep -v '/windows/temp/' || true)"
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; exit 1; }

echo "-- the Linux archive unpacks to a bundle the host loads"
tar -xzf "$dist/$name-linux-x64.tar.gz" -C "$work"
"$linux_host" state "$work/$name/MirelkaTimecode.vst3" "$work/unpacked.state"
cmp "$root/tests/data/fresh-instance.state" "$work/unpacked.state"
"$linux_host" info "$work/$name/MirelkaTimecode Reader.vst3" | grep -q "^instance: \"MirelkaTimecode Reader\" .*, version \"$version\","
