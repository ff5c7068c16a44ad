#!/usr/bin/env bash
# Builds everything and runs every test. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== Linux i386: build"
scripts/build.sh linux
echo "== Linux i386: tests"
(cd build/linux && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)")

echo "== Windows i686: build"
scripts/build.sh windows -DEMBERLINE_TESTS=OFF
tests/check_dll_exports.sh build/windows/src/emberline_mm.dll
