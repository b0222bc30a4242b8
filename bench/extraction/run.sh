#!/usr/bin/env bash
# Extracts a ZIP of about 1 GB (256 entries of 4 MiB, half stored, half
# deflated) and one of 20,000 small files through the program's own
# extraction (our ZIP plug-in axzip.spi, under Wine), and the same archives
# with Info-ZIP's unzip -q and bsdtar -xf natively, in the same run. Prints
# each time (the best of ROUNDS), the ratios, and the parts of our time.
#   bench/extraction/run.sh [BUILD_DIR] [ROUNDS]
# The archives are made once and kept in BUILD_DIR/bench-extraction.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-2}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target extraction_bench axzip >/dev/null

archives_dir="$build/bench-extraction"
mkdir -p "$archives_dir"
mapfile -t archives < <(python3 "$here/make_archives.py" "$archives_dir")
# The output goes beside the archives, on the same disk as a user's would.
work=$(mktemp -d "$archives_dir/run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/plugins"
cp "$build/bin/axzip.spi" "$work/plugins/"

best() {  # best() ROUNDS COMMAND... : the best wall time in seconds, output emptied between rounds
  local n=$1; shift
  local best_time=
  for ((r = 0; r < n; r++)); do
    rm -rf "$work/native"; mkdir "$work/native"
    sync
    local t0 t1
    t0=$(date +%s.%N)
    (cd "$work/native" && "$@") >/dev/null
    t1=$(date +%s.%N)
    best_time=$(python3 -c "import sys; a=float(sys.argv[1]); b='$best_time'; print(min(a, float(b)) if b else a)" \
                "$(python3 -c "print($t1 - $t0)")")
  done
  echo "$best_time"
}

for archive in "${archives[@]}"; do
  name=$(basename "$archive" .zip)
  ours=
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$work/out"; mkdir "$work/out"
    sync
    line=$(cd "$work/plugins" && "$root/scripts/test-desktop.sh" "$build" "$build/wine-run" \
             "$build/bin/extraction_bench.exe" "Z:${work//\//\\}\\out" "Z:${archive//\//\\}" | sed 's/\r$//' | grep "entries")
    t=$(sed -E 's/.*extract +([0-9.]+) s.*/\1/' <<<"$line")
    if [ -z "$ours" ] || python3 -c "import sys; sys.exit(0 if $t < $ours else 1)"; then ours=$t; best_line=$line; fi
  done
  unzip_time=$(best "$rounds" unzip -q -o "$archive")
  bsdtar_time=$(best "$rounds" bsdtar -xf "$archive")
  echo "$best_line"
  python3 - "$name" "$ours" "$unzip_time" "$bsdtar_time" <<'PY'
import sys
name, ours, unzip, bsdtar = sys.argv[1], *map(float, sys.argv[2:])
print(f"{name:10s} Tarnwick {ours:7.2f} s   unzip -q {unzip:7.2f} s ({ours / unzip:4.2f}x)"
      f"   bsdtar -xf {bsdtar:7.2f} s ({ours / bsdtar:4.2f}x)")
PY
done
