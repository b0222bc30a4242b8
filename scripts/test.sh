#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: set-up, build, tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build"
jobs=$(nproc)
"$root/scripts/test-desktop.sh" "$build" ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
