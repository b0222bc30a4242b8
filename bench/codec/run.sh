#!/usr/bin/env bash
# pixlode.dll's PNG and JPEG writers against the native encoders: libjpeg-
# turbo's cjpeg, pnmtopng, PIL and ImageMagick's convert. The benchmark
# program makes photograph-like pictures, stores each as BMP and converts it
# under Wine as the program would (GetPicture, then the codec's writer), each
# step three times; then the references convert the same BMP files natively.
# Prints the medians' sums, the output sizes and every ratio, the writers'
# goals, then the decoders: the JPEG and PNG files decoded back by
# GetPicture and by the platform decoder path it used before, against djpeg
# and PIL; last, the same encodes on all cores (a pool of threads against as
# many native processes).
# The default set is small (12 pictures of 2 to 4 megapixels, a few
# minutes); --full runs 50 pictures of 2 to 12 megapixels.
#   bench/codec/run.sh [--full] [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
count=12 min_mp=2 max_mp=4 repeat=3 threads=$(nproc)
if [ "${1:-}" = "--full" ]; then count=50 max_mp=12; shift; fi
build=${1:-$root/build}
# Debian's own Python, which python3-pil is installed for.
python=/usr/bin/python3

# The whole tree when it builds; our two targets when another folder is
# half-way through a change.
if ! "$root/scripts/build.sh" "$build" >"$build.bench-build.log" 2>&1; then
  echo "the whole tree did not build (see $build.bench-build.log); building the benchmark alone"
  cmake --build "$build" --target codec_bench pixlode >/dev/null
fi
rm -f "$build.bench-build.log"
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "pixlode: $count pictures of $min_mp to $max_mp MP, $repeat runs each, pool of $threads threads"
"$root/scripts/test-desktop.sh" "$build" "$build/wine-run" "$build/bin/codec_bench.exe" \
    "Z:${work//\//\\}" "$count" "$min_mp" "$max_mp" "$repeat" "$threads" |
    sed -u 's/\r$//' | tee "$work/pixlode.txt"
echo "references: the same $count BMP files"
"$python" "$here/compare.py" "$work" "$work/pixlode.txt" "$repeat" "$threads"
