#!/usr/bin/env bash
# Runs a Windows program under Wine, headless: wine.sh PROGRAM.exe [ARGS...]
# The Wine prefix is private to the Windows build tree (made once, with the null display
# driver, so that JUCE still gets its hidden message window); a crash exits non-zero
# instead of starting Wine's debugger.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${MIRELKA_WINEPREFIX:-$root/build/windows/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
export DISPLAY=
wine="$(dpkg -L wine64 | grep -m1 '/wine64$')"

if [ ! -f "$WINEPREFIX/.mirelka-ready" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init > /dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
    "$(dirname "$wine")/wineserver" -w
    touch "$WINEPREFIX/.mirelka-ready"
fi

exec "$wine" "$@"
