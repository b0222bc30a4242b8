#!/usr/bin/env bash
# Creates the Wine prefix WINEPREFIX (32-bit) for running Tarnwick, once:
#   init-prefix.sh [--virtual-desktop WIDTHxHEIGHT]
#   - with --virtual-desktop, one virtual desktop of that size, so that Wine
#     draws the windows' frames and captions itself where there is no window
#     manager (the test display);
#   - "MS UI Gothic", the font of the dialogs, drawn with the proportional
#     IPA P Gothic, which is closest to it (the fixed-width one clips texts).
set -euo pipefail
: "${WINEPREFIX:?}"
export WINEARCH=win32 WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] && exit 0
size=
[ "${1:-}" = --virtual-desktop ] && size=$2
wineboot -i >/dev/null 2>&1 || true
if [ -n "$size" ]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$size" /f >/dev/null 2>&1 || true
fi
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d 'IPAPGothic' /f >/dev/null 2>&1 || true
wineserver -w
