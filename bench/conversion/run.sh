#!/usr/bin/env bash
# "フォルダ(&D)" on a tree of photographs (JPEG, 2 to 12 MP, ten to a
# sub-folder), converted to PNG and to JPEG by the program's own operation
# under Wine, against ImageMagick's convert natively on the same files: one
# process after another, and as many at a time as there are cores
# (xargs -P). Our operation runs with the encoding pool off (pictures
# decoded and written on the worker) and on (decoded and written on a pool,
# each thread in a plug-in host of its own); THREADS lists the sizes to try
# ("pool": its own size).
#   bench/conversion/run.sh [--quick] [BUILD_DIR]
#   THREADS="0 2 pool" bench/conversion/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
count=50 min_mp=2 max_mp=12 quality=90
if [ "${1:-}" = "--quick" ]; then count=10 max_mp=4; shift; fi
build=${1:-$root/build}
threads_list=${THREADS:-"0 pool"}
convert=/usr/bin/convert  # ImageMagick's own, not a wrapper earlier on PATH
cores=$(nproc)

if ! "$root/scripts/build.sh" "$build" >"$build.bench-build.log" 2>&1; then
  echo "the whole tree did not build (see $build.bench-build.log); building the benchmark alone"
  cmake --build "$build" --target conversion_bench pixlode >/dev/null
fi
rm -f "$build.bench-build.log"
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree" "$work/plugins"
win() { echo "Z:${1//\//\\}"; }
bench() {
  (cd "$work/plugins" && "$root/scripts/test-desktop.sh" "$build" "$build/wine-run" \
      "$build/bin/conversion_bench.exe" "$@" | sed -u 's/\r$//')
}
bench make "$(win "$work/tree")" "$count" "$min_mp" "$max_mp"
mp=$(python3 - "$work/tree" <<'PY'
import struct, sys, pathlib
total = 0
for path in pathlib.Path(sys.argv[1]).rglob("*.jpg"):
    data = path.read_bytes()
    i = 2
    while i < len(data):
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            total += w * h
            break
        i += 2 + length
print(f"{total / 1e6:.0f}")
PY
)
echo "tree: $count JPEG photographs, $min_mp to $max_mp MP, $mp MP in all, $(du -sh "$work/tree" | cut -f1); $cores cores"

read -r _ decode pictures <<<"$(bench decode "$(win "$work/tree")" | grep '^decode ')"
printf 'decoding alone on one thread (the floor without the pool): %.2f s for %d pictures\n' "$decode" "$pictures"

declare -A result
for type in 2 1; do
  ext=$([ "$type" = 2 ] && echo png || echo jpg)
  for threads in $threads_list; do
    rm -rf "$work/out"
    line=$(bench run "$(win "$work/tree")" "$(win "$work/out")" "$type" "$threads" | grep '^run ')
    read -r _ _ used seconds items failures peak <<<"$line"
    written=$(find "$work/out" -type f -name "*.$ext" | wc -l)
    result["$ext ours $threads"]=$seconds
    printf '%-4s ours, encoding threads %-4s %8.2f s  items %d  written %d  failures %d  peak %d MB\n' \
        "$ext" "$used" "$seconds" "$items" "$written" "$failures" "$peak"
  done
  opts=(); [ "$ext" = jpg ] && opts=(-quality "$quality")
  rm -rf "$work/im"; mkdir "$work/im"
  start=$(date +%s.%N)
  find "$work/tree" -name '*.jpg' | sort | while read -r f; do
    "$convert" "$f" "${opts[@]}" "$work/im/$(basename "${f%.jpg}").out.$ext"
  done
  sequential=$(python3 -c "print($(date +%s.%N) - $start)")
  rm -rf "$work/im"; mkdir "$work/im"
  start=$(date +%s.%N)
  find "$work/tree" -name '*.jpg' -print0 | OUT="$work/im" EXT="$ext" xargs -0 -P "$cores" -n 1 \
      sh -c '"$0" "$1" '"${opts[*]:-}"' "$OUT/$(basename "${1%.jpg}").out.$EXT"' "$convert"
  parallel=$(python3 -c "print($(date +%s.%N) - $start)")
  printf '%-4s ImageMagick, one at a time %8.2f s\n' "$ext" "$sequential"
  printf '%-4s ImageMagick, xargs -P %-3d %8.2f s\n' "$ext" "$cores" "$parallel"
  for threads in $threads_list; do
    ours=${result["$ext ours $threads"]}
    best=$(python3 -c "print(min($sequential, $parallel))")
    printf '%-4s ours (threads %s) / fastest ImageMagick: %.2f\n' "$ext" "$threads" "$(python3 -c "print($ours / $best)")"
  done
done
