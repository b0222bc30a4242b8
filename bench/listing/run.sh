#!/usr/bin/env bash
# Builds the listing benchmark and lists, each in a process of its own on a
# private test desktop, in the real list page: folders of 1,000 and 10,000
# items, then archives of 100, 10,000, 100,000 and 1,000,000 entries; the
# largest is also scrolled and its middle entry extracted. Uses our ZIP
# plug-in axzip.spi when the build has it, otherwise the fixture archive
# plug-in with its own format. The archives and folders (about 170 MB) are
# made in a temporary folder and removed at the end.
#   bench/listing/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target listing_bench fixture_plugins >/dev/null
cmake --build "$build" --target axzip >/dev/null 2>&1 || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plugins" "$work/archives" "$work/folders" "$work/extracted"
if [ -f "$build/bin/axzip.spi" ]; then
  kind=zip; cp "$build/bin/axzip.spi" "$work/plugins/"
else
  kind=fxarc; cp "$build/bin/fixtures/fx_archive.spi" "$work/plugins/"
  echo "axzip.spi is not built: listing fixture archives with fx_archive.spi"
fi
mapfile -t folders < <(python3 "$here/make_folders.py" "$work/folders" 1000 10000)
mapfile -t archives < <(python3 "$here/make_archives.py" "$work/archives" "$kind" 100 10000 100000 1000000)

windows() { local path=$1; echo "Z:${path//\//\\}"; }
runs=()
for folder in "${folders[@]}"; do runs+=("folder $(windows "$folder")"); done
for archive in "${archives[@]}"; do runs+=("archive $(windows "$archive")"); done
runs[${#runs[@]}-1]+=" $(windows "$work/extracted")"

echo "plug-in: $(ls "$work/plugins"), archives: $kind"
cd "$work/plugins"
bench=$build/bin/listing_bench.exe
# One desktop for every run; each run is a process of its own.
"$root/scripts/test-desktop.sh" "$build" bash -c '
  wine_run=$1 bench=$2; shift 2
  for run in "$@"; do "$wine_run" "$bench" $run | sed -u "s/\r$//"; done' \
  _ "$build/wine-run" "$bench" "${runs[@]}"
