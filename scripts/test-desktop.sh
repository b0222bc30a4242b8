#!/usr/bin/env bash
# Runs a command on a private test desktop: an Xvfb display of its own and
# two Wine prefixes below the build folder, each with a persistent
# wineserver so that each test program starts in a fraction of a second:
# BUILD_DIR/wineprefix64 (WINEPREFIX for the command), 64-bit Windows, where
# the 32-bit program runs under WoW64 as on most users' Windows; and
# BUILD_DIR/wineprefix32, 32-bit Windows, for the tests labelled prefix32.
# Stops the Xvfb and the wineservers it started, and only those.
#   scripts/test-desktop.sh BUILD_DIR COMMAND...
set -euo pipefail

build=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)

prefix64="$build/wineprefix64"
prefix32="$build/wineprefix32"
export WINEPREFIX="$prefix64"
unset WINEARCH
export WINEDEBUG=-all
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
unset WINESERVER

xvfb_pid=
cleanup() {
  WINEPREFIX="$prefix32" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$prefix64" wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# Xvfb picks a free display number itself and tells it through a pipe.
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$fifo"; rm -f "$fifo"
export DISPLAY=":$display"

# The two prefixes are made at once; each is ready for tests once its
# services run. The first Wine program of a session starts Wine's own
# services, which keep the standard handles they inherit: start them here,
# on /dev/null, so that they never hold a test's output pipe open.
serve() {
  WINEPREFIX=$1 "$here/init-prefix.sh" --arch "$2" --virtual-desktop 1280x1024 --private-folders
  WINEPREFIX=$1 wineserver -p </dev/null >/dev/null 2>&1 &
  WINEPREFIX=$1 wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
serve "$prefix32" win32 &
serving32=$!
serve "$prefix64" win64
wait "$serving32"

"$@"
