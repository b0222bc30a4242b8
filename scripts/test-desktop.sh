#!/usr/bin/env bash
# Runs a command on a private test desktop: an Xvfb display of its own and
# a 64-bit Wine prefix below the build folder (BUILD_DIR/wineprefix64, where
# the 32-bit program runs under WoW64 as on a user's 64-bit Windows), with a
# persistent wineserver so that each test program starts in a fraction of a
# second. Stops the Xvfb and the wineserver it started, and only those.
#   scripts/test-desktop.sh BUILD_DIR COMMAND...
set -euo pipefail

build=$(cd "$1" && pwd); shift

export WINEPREFIX="$build/wineprefix64"
unset WINEARCH
export WINEDEBUG=-all
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
unset WINESERVER

xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# Xvfb picks a free display number itself and tells it through a pipe.
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$fifo"; rm -f "$fifo"
export DISPLAY=":$display"

"$(dirname "$0")/init-prefix.sh" --virtual-desktop 1280x1024 --private-folders
wineserver -p </dev/null >/dev/null 2>&1 &
# The first Wine program of a session starts Wine's own services, which keep
# the standard handles they inherit: start them here, on /dev/null, so that
# they never hold a test's output pipe open.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

"$@"
