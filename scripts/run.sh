#!/usr/bin/env bash
# Builds Tarnwick and starts it under Wine on the current display, with our
# ZIP plug-in and pixlode.dll beside it and a demo folder to open.
# On a machine without a display, starts one (Xvfb) and says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build"

bin="$build/bin"
demo="$build/demo"
if [ -x "$root/scripts/make-demo.sh" ]; then "$root/scripts/make-demo.sh" "$demo"; fi

# A 64-bit prefix, as most users' Windows is: the program runs under WoW64.
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix-run64}"
unset WINEARCH
export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
desktop=()
if [ -z "${DISPLAY:-}" ]; then
  desktop=(--virtual-desktop 1280x1024)
  Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  export DISPLAY=:77
  echo "No DISPLAY: started Xvfb on :77 (look with: DISPLAY=:77 import -window root shot.png)"
  sleep 1
fi
"$root/scripts/init-prefix.sh" "${desktop[@]}"

# The program searches plug-ins in its current directory: start it in the
# folder that holds axzip.spi and pixlode.dll.
cd "$bin"
[ -d "$demo" ] && echo "Demo folder: $(winepath -w "$demo" 2>/dev/null || echo "$demo")"
exec wine "$bin/tarnwick.exe"
