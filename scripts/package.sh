#!/usr/bin/env bash
# Makes a release from the committed tree into dist/ (or MIRELKA_DIST_DIR): the Windows
# installer, a Windows zip and a Linux tar.gz of the bundles (the generator and the reader)
# with the README and the licence,
# and SHA256SUMS. The version is the CMake project's. Builds build/release and
# build/windows, as the test command does, reusing what they hold.
#
# The archives depend on the files' contents alone: their times are the commit's, so that two
# runs from one commit give the same bytes; the binaries in them carry no time of their build
# (see build.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dist="${MIRELKA_DIST_DIR:-$root/dist}"

fail() { echo "package.sh: $*" >&2; exit 1; }

for tool in cmake ninja git python3 sha256sum makensis x86_64-w64-mingw32-g++-posix; do
    command -v "$tool" > /dev/null || fail "$tool is missing: scripts/setup.sh installs what a release needs"
done

# A release is what a commit holds; MIRELKA_PACKAGE_ANY_TREE=1 lets the tests package theirs.
if [ "${MIRELKA_PACKAGE_ANY_TREE:-0}" != 1 ] && [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    fail "the work tree has changes that are not committed; a release is made from a commit"
fi

version="$(sed -n 's/^project (MirelkaTimecode VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt's project ()"
commit_time="$(git -C "$root" log -1 --format=%ct)"

echo "== Building $version"
mkdir -p "$root/build"
MIRELKA_BUILD_TARGET="MirelkaTimecode_VST3 MirelkaTimecodeReader_VST3" "$root/scripts/build.sh" "$root/build/release" Release \
    || fail "the Linux build failed"
MIRELKA_BUILD_TARGET="MirelkaTimecode_VST3 MirelkaTimecodeReader_VST3" "$root/scripts/build.sh" "$root/build/windows" Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" || fail "the Windows build failed"

linux_bundle="$root/build/release/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3"
windows_bundle="$root/build/windows/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3"
[ -f "$linux_bundle/Contents/x86_64-linux/MirelkaTimecode.so" ] || fail "the Linux build left no bundle"
[ -f "$windows_bundle/Contents/x86_64-win/MirelkaTimecode.vst3" ] || fail "the Windows build left no bundle"
linux_reader="$root/build/release/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"
windows_reader="$root/build/windows/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"
[ -f "$linux_reader/Contents/x86_64-linux/MirelkaTimecode Reader.so" ] || fail "the Linux build left no reader bundle"
[ -f "$windows_reader/Contents/x86_64-win/MirelkaTimecode Reader.vst3" ] || fail "the Windows build left no reader bundle"

echo "== Packaging into $dist"
mkdir -p "$dist"
# Every file is written under a name of its own and renamed when complete: a run that stops
# halfway leaves no file under a final name, and takes its unfinished files with it.
trap 'rm -f "$dist"/*.partial' EXIT
name="MirelkaTimecode-$version"
installer="$dist/$name-windows-x64-setup.exe"
windows_zip="$dist/$name-windows-x64.zip"
linux_tar="$dist/$name-linux-x64.tar.gz"

makensis -V2 -DVERSION="$version" -DBUNDLE="$windows_bundle" -DREADER_BUNDLE="$windows_reader" -DOUTFILE="$installer.partial" \
    "$root/tools/package/installer.nsi" > /dev/null || fail "makensis could not make the installer"
mv "$installer.partial" "$installer"

python3 "$root/tools/package/archive.py" zip "$windows_zip" "$name" "$commit_time" \
    "$windows_bundle" "$windows_reader" "$root/README.md" "$root/LICENSE"
python3 "$root/tools/package/archive.py" tar.gz "$linux_tar" "$name" "$commit_time" \
    "$linux_bundle" "$linux_reader" "$root/README.md" "$root/LICENSE"

(cd "$dist" && sha256sum "$(basename "$installer")" "$(basename "$windows_zip")" "$(basename "$linux_tar")" > SHA256SUMS.partial)
mv "$dist/SHA256SUMS.partial" "$dist/SHA256SUMS"

ls -l "$installer" "$windows_zip" "$linux_tar" "$dist/SHA256SUMS"
