#!/usr/bin/env bash
# Makes the download for Windows users, tarnwick-VERSION-win32.zip, and the
# debug information of its programs, tarnwick-VERSION-win32-symbols.zip, and
# copies both to OUT_DIR (default: the current folder).
#   scripts/package.sh [OUT_DIR]
# Set-up and build as scripts/test.sh does, then, on a private test desktop,
# the tests that make the package: the end-to-end tests first (their
# screenshots are the manual's pictures, so the manual shows the program as
# it is), then the package is made, its contents and the manual's links are
# checked, and it is unpacked into a folder with a space and Japanese
# characters and started from there. Only a package that passed is copied.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build"
rm -f "$build"/package/tarnwick-*-win32.zip "$build"/package/tarnwick-*-win32-symbols.zip
# -R Package: the package's tests, and through their fixtures every test
# they need first.
"$root/scripts/test-desktop.sh" "$build" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^(E2E)?Package'
for zip in "$build"/package/tarnwick-*-win32.zip "$build"/package/tarnwick-*-win32-symbols.zip; do
  cp "$zip" "$out/"
  echo "$out/$(basename "$zip")"
done
