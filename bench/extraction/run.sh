#!/usr/bin/env bash
# Extracts a ZIP of about 1 GB (256 entries of 4 MiB, half stored, half
# deflated) and one of 20,000 small files through the program's own
# extraction (our ZIP plug-in axzip.spi, under Wine), and the same archives
# with Info-ZIP's unzip -q and bsdtar -xf natively, in the same run; and
# the floor: a plain Windows program under the same Wine that writes the
# same files (names, sizes, times) with no plug-in (extraction_floor.cpp).
# Prints each time (the best of ROUNDS), the ratios, and the parts of our
# time.
# Ours also runs with the plug-ins in the program's own process, in turns
# with the host, and with the archive given as memory input (when the 32-bit
# process can map it): the "host cost" lines are hosted against in process.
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
cmake --build "$build" --target extraction_bench extraction_floor axzip >/dev/null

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

run_ours() {  # run_ours OPTION... ARCHIVE: the bench's line for the archive, the output emptied first
  local archive=${*: -1} lines
  rm -rf "$work/out"; mkdir "$work/out"
  sync
  lines=$(cd "$work/plugins" && "$root/scripts/test-desktop.sh" "$build" "$build/wine-run" \
            "$build/bin/extraction_bench.exe" "${@:1:$#-1}" "Z:${work//\//\\}\\out" "Z:${archive//\//\\}" |
          sed 's/\r$//' | grep -E "entries|too large to map|not go through|not in the host" || true)
  # A run whose plug-ins did not run where asked gives no figures.
  if grep -q "not in the host" <<<"$lines"; then grep "not in the host" <<<"$lines"; else echo "$lines"; fi
}

for archive in "${archives[@]}"; do
  name=$(basename "$archive" .zip)
  # Hosted and in process in turns, neither always first; every line kept.
  : >"$work/hosted"; : >"$work/local"; : >"$work/hosted-memory"; : >"$work/local-memory"
  for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then order=(hosted local); else order=(local hosted); fi
    for mode in "${order[@]}"; do
      option=(); [ "$mode" = local ] && option=(--in-process)
      run_ours "${option[@]}" "$archive" >>"$work/$mode"
      run_ours "${option[@]}" --memory-input "$archive" >>"$work/$mode-memory"
    done
  done
  best_line=$(python3 - "$work/hosted" <<'PY'
import re, sys
lines = [l for l in open(sys.argv[1]) if "entries" in l]
print(min(lines, key=lambda l: float(re.search(r"extract +([0-9.]+) s", l)[1])).rstrip() if lines else "")
PY
)
  ours=$(sed -E 's/.*extract +([0-9.]+) s.*/\1/' <<<"$best_line")
  floor_time=
  list=${archive%.zip}.list
  for ((r = 0; r < rounds; r++)); do
    rm -rf "$work/floor"; mkdir "$work/floor"
    sync
    t=$("$root/scripts/test-desktop.sh" "$build" "$build/wine-run" "$build/bin/extraction_floor.exe" \
          "Z:${list//\//\\}" "Z:${work//\//\\}\\floor" | sed -nE 's/.*written in +([0-9.]+) s.*/\1/p')
    if [ -n "$t" ] && { [ -z "$floor_time" ] || python3 -c "import sys; sys.exit(not $t < $floor_time)"; }; then
      floor_time=$t
    fi
  done
  rm -rf "$work/floor"
  unzip_time=$(best "$rounds" unzip -q -o "$archive")
  bsdtar_time=
  if command -v bsdtar >/dev/null; then bsdtar_time=$(best "$rounds" bsdtar -xf "$archive"); fi
  echo "$best_line"
  python3 - "$name" "$ours" "$floor_time" "$unzip_time" "$bsdtar_time" <<'PY'
import sys
name, ours, floor, unzip, bsdtar = sys.argv[1], float(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5]
against_floor = f"floor {float(floor):7.2f} s ({ours / float(floor):4.2f}x)" if floor else "floor: did not run"
against_bsdtar = f"bsdtar -xf {float(bsdtar):7.2f} s ({ours / float(bsdtar):4.2f}x)" if bsdtar else "bsdtar is not installed"
print(f"{name:10s} Tarnwick {ours:7.2f} s   {against_floor}   unzip -q {unzip:7.2f} s ({ours / unzip:4.2f}x)   {against_bsdtar}")
PY
  python3 - "$name" "$work" <<'PY'
import re, sys
name, work = sys.argv[1], sys.argv[2]

def lines(mode):
    return [l for l in open(f"{work}/{mode}").read().splitlines() if l]

def best(mode, pattern):
    """The best of the rounds' figures that pattern finds; None without any."""
    found = [float(m[1]) for l in lines(mode) if (m := re.search(pattern, l))]
    return min(found) if found else None

def cost(what, pattern, hosted_mode="hosted", local_mode="local"):
    hosted, local = best(hosted_mode, pattern), best(local_mode, pattern)
    if hosted is None or local is None:
        return False
    print(f"host cost: {what:34s} hosted {hosted:7.2f} s, in process {local:7.2f} s: {hosted / local:4.2f}x")
    return True

for l in sorted(set(lines("hosted") + lines("local") + lines("hosted-memory") + lines("local-memory"))):
    if "entries" not in l and "too large to map" not in l:
        print(l)  # a run that failed, or the host that did not start
cost(f"extract {name}", r"extract +([0-9.]+) s")
cost(f"GetFile alone {name}", r"plug-in +([0-9.]+) s")
cost(f"GetFile alone {name}, memory input", r"\(([0-9.]+) s from memory\)")
if not cost(f"extract {name}, memory input", r"extract +([0-9.]+) s", "hosted-memory", "local-memory"):
    if any("too large to map" in l for l in lines("hosted-memory")):
        print(f"host cost: extract {name}, memory input: the archive is too large to map in this process")
PY
done
