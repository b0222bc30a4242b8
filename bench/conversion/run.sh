#!/usr/bin/env bash
# "フォルダ(&D)" on a tree of photographs (JPEG, 2 to 12 MP, ten to a
# sub-folder), converted to PNG and to JPEG by the program's own operation
# under Wine, against ImageMagick's convert natively on the same files: one
# process after another, and as many at a time as there are cores
# (xargs -P). Our operation runs with the encoding pool off (pictures
# decoded and written on the worker) and on (decoded and written on a pool,
# each thread in a plug-in host of its own); THREADS lists the sizes to try
# ("pool": its own size). Then what the plug-in host costs: the decoding
# alone and the JPEG output, with the plug-ins in the host and in the
# program's own process in turns, the best of ROUNDS of each (in the
# program's own process the decoding stays on the worker).
#   bench/conversion/run.sh [--quick] [BUILD_DIR]
#   THREADS="0 2 pool" ROUNDS=3 bench/conversion/run.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
count=50 min_mp=2 max_mp=12 quality=90
if [ "${1:-}" = "--quick" ]; then count=10 max_mp=4; shift; fi
build=${1:-$root/build}
threads_list=${THREADS:-"0 pool"}
rounds=${ROUNDS:-3}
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

# Hosted and in process in turns, neither always first. A run that fails
# (the host that did not start among them) ends the script.
declare -A hosted in_process
keep_best() {  # keep_best KEY SECONDS: the smaller time under KEY in the array named by $mode
  local -n times=$mode
  if [ -z "${times[$1]:-}" ] || python3 -c "import sys; sys.exit(0 if $2 < ${times[$1]} else 1)"; then times[$1]=$2; fi
}
keys=(decode); for threads in $threads_list; do keys+=("jpg $threads"); done
for ((r = 0; r < rounds; r++)); do
  if ((r % 2 == 0)); then order=(hosted in_process); else order=(in_process hosted); fi
  for mode in "${order[@]}"; do
    option=(); [ "$mode" = in_process ] && option=(--in-process)
    line=$(bench "${option[@]}" decode "$(win "$work/tree")" | grep '^decode ')
    read -r _ seconds _ <<<"$line"
    keep_best decode "$seconds"
    for threads in $threads_list; do
      rm -rf "$work/out"
      line=$(bench "${option[@]}" run "$(win "$work/tree")" "$(win "$work/out")" 1 "$threads" | grep '^run ')
      read -r _ _ _ seconds _ <<<"$line"
      keep_best "jpg $threads" "$seconds"
    done
  done
done
for key in "${keys[@]}"; do
  what=$([ "$key" = decode ] && echo "decoding alone" || echo "${key% *}, encoding threads ${key#* }")
  printf 'host cost: %-28s hosted %7.2f s, in process %7.2f s: %.2fx\n' "$what" "${hosted[$key]}" "${in_process[$key]}" \
      "$(python3 -c "print(${hosted[$key]} / ${in_process[$key]})")"
done
