#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR BUILD_TYPE [CMAKE_ARGS...]
# MIRELKA_BUILD_TARGET, when set, names the targets to build (separated by spaces).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
type="$2"
shift 2

# Paths relative to the checkout let clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true

# The binaries carry no time of the build (the compilers' __DATE__ and __TIME__, the Windows
# linker's time stamp): the same sources give the same bytes, and the compiler cache keeps them.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-0}"

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" > "$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; exit 1; }
# shellcheck disable=SC2086 # the targets are separate words
cmake --build "$dir" ${MIRELKA_BUILD_TARGET:+--target $MIRELKA_BUILD_TARGET}
