#!/usr/bin/env bash
# Builds the archive code's libFuzzer target natively with clang
# (AddressSanitizer and UndefinedBehaviorSanitizer on) and runs it.
#   plugins/zip/fuzz/run.sh [SECONDS [WORK_DIR]]
# SECONDS defaults to 600. WORK_DIR (default: a new folder from mktemp) keeps
# the fuzzer, the seeds, the growing corpus and any crashing input; run again
# with the same WORK_DIR to go on from its corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$(dirname "$here")
base=$(dirname "$(dirname "$zip")")/base
seconds=${1:-600}
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/axzip-fuzz.XXXXXX")}
mkdir -p "$work/seeds" "$work/corpus" "$work/crashes"

python3 "$here/make_seeds.py" "$work/seeds"
# The second reader, minizip (libminizip-dev), is the system's build, so only
# our code is instrumented.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$zip" -I"$base" $(pkg-config --cflags minizip) "$here/zip_fuzzer.cpp" "$here/second_reader.cpp" \
  "$here/local_conventions_portable.cpp" \
  "$zip/zip_directory.cpp" "$zip/zip_entry_data.cpp" "$zip/directory_index.cpp" "$zip/entry_name.cpp" "$zip/entry_description.cpp" \
  $(pkg-config --libs minizip) -lz -o "$work/zip_fuzzer"

echo "fuzzing for $seconds s in $work"
"$work/zip_fuzzer" -max_total_time="$seconds" -max_len=32768 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/zip.dict" -artifact_prefix="$work/crashes/" -print_final_stats=1 \
  "$work/corpus" "$work/seeds"
