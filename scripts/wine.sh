#!/usr/bin/env bash
# Runs a Windows program under Wine: wine.sh PROGRAM.exe [ARGS...]
# Headless by default: the Wine prefix, private to the Windows build tree, has the null
# display driver, with which JUCE still gets its hidden message window. With
# MIRELKA_WINE_DISPLAY=1, under an X server (xvfb-run), a second prefix has Wine's X11
# driver instead: JUCE's windows need DXGI, which Wine offers only with a display. A crash
# exits non-zero instead of starting Wine's debugger.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
wine="$(dpkg -L wine64 | grep -m1 '/wine64$')"

if [ "${MIRELKA_WINE_DISPLAY:-0}" = 1 ]; then
    export WINEPREFIX="$root/build/windows/wine-prefix-display"
else
    export WINEPREFIX="$root/build/windows/wine-prefix"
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

exec "$wine" "$@"
