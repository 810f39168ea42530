#!/usr/bin/env bash
# Runs a Windows program under Wine: wine.sh PROGRAM.exe [ARGS...]; wine.sh --wait waits
# until every program that one started (an uninstaller that runs on from a copy) has ended.
# Headless by default: the Wine prefix, private to the Windows build tree, has the null
# display driver, with which JUCE still gets its hidden message window. With
# MIRELKA_WINE_DISPLAY=1, under an X server (xvfb-run), a second prefix has Wine's X11
# driver instead: JUCE's windows need DXGI, which Wine offers only with a display.
# MIRELKA_WINE_PREFIX names a headless prefix of the caller's own instead. A crash exits
# non-zero instead of starting Wine's debugger.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
wine="$(dpkg -L wine64 | grep -m1 '/wine64$')"

if [ "${MIRELKA_WINE_DISPLAY:-0}" = 1 ]; then
    export WINEPREFIX="$root/build/windows/wine-prefix-display"
else
    export WINEPREFIX="${MIRELKA_WINE_PREFIX:-$root/build/windows/wine-prefix}"
    export DISPLAY=
fi

if [ ! -f "$WINEPREFIX/.mirelka-ready" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init > /dev/null 2>&1

    if [ "${MIRELKA_WINE_DISPLAY:-0}" != 1 ]; then
        "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
    fi

    "$(dirname "$wine")/wineserver" -w
    touch "$WINEPREFIX/.mirelka-ready"
fi

if [ "${1:-}" = --wait ]; then
    exec "$(dirname "$wine")/wineserver" -w
fi

exec "$wine" "$@"
