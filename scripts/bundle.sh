#!/usr/bin/env bash
# Makes the install bundle emberline-<version>.tar.gz and emberline-<version>.zip
# with CPack, plus SHA256SUMS beside them. Both archives hold what
# `cmake --install` puts into a mod folder from the Linux and the Windows build:
#   addons/emberline/dlls/emberline_mm_i386.so   (the Linux library)
#   addons/emberline/dlls/emberline_mm.dll       (the Windows library)
#   addons/emberline/emberline_mm.ini            (dist/emberline_mm.ini)
#   addons/emberline/INSTALL.txt                 (dist/INSTALL.txt)
#   addons/emberline/tools/emberline-sim         (the INI check, static 32-bit Linux)
#   addons/emberline/tools/emberline-sim.exe     (the INI check for Windows)
# so that an admin unpacks either one into the mod folder.
#   scripts/bundle.sh [--linux DIR] [--windows DIR]
# DIR are the two build trees (build/linux and build/windows by default).
# When the Linux tree has no library yet, build/linux is built and used
# instead; the Windows tree is configured and built now, with the flags of
# scripts/build.sh windows (which builds only build/windows). The archives go
# to <linux tree>/dist.
# `cmake --build build/linux --target bundle` calls this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux="$root/build/linux" windows="$root/build/windows"
while [ $# -gt 0 ]; do
  case "$1" in
    --linux) linux=$2; shift 2 ;;
    --windows) windows=$2; shift 2 ;;
    *) echo "bundle: unknown argument $1" >&2; exit 1 ;;
  esac
done

cd "$root"
if [ ! -f "$linux/CPackConfig.cmake" ] || [ ! -f "$linux/src/emberline_mm_i386.so" ]; then
  scripts/build.sh linux >/dev/null
  linux="$root/build/linux"
fi
# The same flavour as the Windows stage of the test command; its output is
# shown only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/emberline-bundle-windows.XXXXXX")
if ! cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake -DCMAKE_BUILD_TYPE=Release \
      -DEMBERLINE_TESTS=OFF >"$log" 2>&1 ||
   ! cmake --build "$windows" -j "$(nproc 2>/dev/null || echo 2)" --target emberline_mm emberline-sim >>"$log" 2>&1; then
  cat "$log" >&2; rm -f "$log"; echo "bundle: the Windows build failed" >&2; exit 1
fi
rm -f "$log"

# cpack writes each archive under its final name only when it is complete.
cpack --config "$linux/CPackConfig.cmake" -D CPACK_EMBERLINE_WINDOWS_BUILD_DIR="$(cd "$windows" && pwd)" >/dev/null
for file in "$linux"/dist/emberline-*.tar.gz "$linux"/dist/emberline-*.zip "$linux/dist/SHA256SUMS"; do
  echo "bundle: $file"
done
