#!/usr/bin/env bash
# Builds the start-up benchmark, makes folders of 200, 50 and no copies of
# the fixture image plug-in, and prints what the program's start costs
# with them asked afresh, from the cache and mostly switched off, on a
# private test desktop.
#   bench/plugin_start/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target plugin_start_bench tarnwick_host fixture_plugins >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/many" "$work/fifty" "$work/none" "$work/start"
for i in $(seq -w 1 200); do cp "$build/bin/fixtures/fx_image.spi" "$work/many/plugin$i.spi"; done
for i in $(seq -w 1 50); do cp "$build/bin/fixtures/fx_image.spi" "$work/fifty/plugin$i.spi"; done
printf 'FXIMG\0\001\0\001\0abc' > "$work/picture.fx"
win() { echo "Z:${1//\//\\}"; }
cd "$work/start"
"$root/scripts/test-desktop.sh" "$build" "$build/wine-run" "$build/bin/plugin_start_bench.exe" \
  "$(win "$work/many")" "$(win "$work/fifty")" "$(win "$work/none")" "$(win "$work/picture.fx")"
