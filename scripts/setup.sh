#!/usr/bin/env bash
# Installs the Debian packages the project needs, skipping those present: setup.sh plugins
# installs what building the two plug-ins and the VST3 host takes; setup.sh alone adds what
# the tests take (the test libraries, clang, Wine, MinGW-w64, NSIS, Ardour, a headless X server).
# Recommended packages are not installed, so every package needed is named here: clang's
# fuzzer runtime, for one, comes with libclang-rt-14-dev, which clang only recommends.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source libxcursor-dev
)

if [ "${1:-}" != plugins ]; then
    packages+=(
        clang clang-format libclang-rt-14-dev
        libgtest-dev libgmock-dev libbenchmark-dev libltc-dev
        xvfb xauth fonts-dejavu-core
        mingw-w64 libz-mingw-w64-dev wine64 googletest libpng-dev libjpeg-dev nsis
        ardour
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
