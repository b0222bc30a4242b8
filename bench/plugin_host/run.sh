#!/usr/bin/env bash
# Builds the host benchmark, makes archives of 100, 10,000 and 100,000
# entries and a folder of 200 plug-ins, and prints what running plug-ins in
# the host process costs against running them in the program's own, and the
# 64-bit host against the 32-bit one, on a private test desktop. Uses our
# ZIP plug-in axzip.spi when the build has it, otherwise the fixture archive
# plug-in with its own format.
#   bench/plugin_host/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target host_bench tarnwick_host fixture_plugins >/dev/null
cmake --build "$build" --target axzip pixlode tarnwick_x64 >/dev/null 2>&1 || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plugins" "$work/archives" "$work/many"
if [ -f "$build/bin/axzip.spi" ]; then
  kind=zip; cp "$build/bin/axzip.spi" "$work/plugins/"
else
  kind=fxarc; cp "$build/bin/fixtures/fx_archive.spi" "$work/plugins/"
  echo "axzip.spi is not built: listing fixture archives with fx_archive.spi"
fi
for i in $(seq -w 1 200); do cp "$build/bin/fixtures/fx_image.spi" "$work/many/plugin$i.spi"; done
mapfile -t archives < <(python3 "$root/bench/listing/make_archives.py" "$work/archives" "$kind" 100 10000 100000)
winpaths=()
for archive in "${archives[@]}"; do winpaths+=("Z:${archive//\//\\}"); done

echo "plug-in: $(ls "$work/plugins"), archives: $kind"
cd "$work/plugins"
"$root/scripts/test-desktop.sh" "$build" "$build/wine-run" "$build/bin/host_bench.exe" "Z:${work//\//\\}\\many" \
  "${winpaths[@]}"
