#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh linux     32-bit Linux plug-in, host, tests (build/linux)
#   scripts/build.sh windows   32-bit Windows DLL (build/windows)
#   scripts/build.sh <name> [cmake options...]   any other flavour in build/<name>
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-linux}; shift || true
jobs=$(nproc 2>/dev/null || echo 2)
case "$flavour" in
  windows*) toolchain=cmake/toolchain-mingw32.cmake ;;
  *)        toolchain=cmake/toolchain-linux-i386.cmake ;;
esac
cmake -S . -B "build/$flavour" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "build/$flavour" -j "$jobs"
