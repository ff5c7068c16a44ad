#!/usr/bin/env bash
# 32-bit Windows under Wine: the simulated server and the tests built with
# MinGW load emberline_mm.dll. Runs the end-to-end tests, the DLL's
# Windows-only checks (exports by ordinal and name, the stdcall entry point,
# the version resource), the simulated server's own tests, and compares the
# digests of the fixed scenarios with those of the Linux build.
# Headless: a throw-away Wine prefix, no display, no prompts; works as root.
set -euo pipefail
jobs=$(nproc 2>/dev/null || echo 2)
digest_filter='CrossBuildDigest.*'

for tool in wine wineboot wineserver winepath; do
  command -v "$tool" >/dev/null || { echo "30-wine: $tool not found (scripts/setup.sh installs wine and wine32:i386)" >&2; exit 1; }
done

# The Windows test flavour, beside build/windows (which stays as 20-windows
# made it). Only the programs run here are built.
cmake -S . -B build/windows-tests -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=Release -DEMBERLINE_TESTS=ON >/dev/null
cmake --build build/windows-tests -j "$jobs" --target emberline_mm e2e_tests windows_tests host_tests
tests/check_dll_exports.sh build/windows-tests/src/emberline_mm.dll

# The Linux side of the comparison (10-linux has normally built it).
[ -x build/linux/tests/e2e_tests ] || scripts/build.sh linux

work=$(mktemp -d "${TMPDIR:-/tmp}/emberline-wine.XXXXXX")
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop window.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true  # the server of this prefix only
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX" "$work/linux" "$work/windows"
wineserver -p  # one server for all the programs below; cleanup ends it
wineboot -i >/dev/null 2>&1

# Every part runs even when one fails, so one run shows all that is wrong.
fail=0
echo "-- e2e tests against build/windows-tests/src/emberline_mm.dll under $(wine --version)"
EMBERLINE_DIGEST_DIR=$(winepath -w "$work/windows") \
  wine build/windows-tests/tests/e2e_tests.exe --gtest_brief=1 || fail=1
echo "-- Windows-only checks of the DLL"
wine build/windows-tests/tests/windows/windows_tests.exe --gtest_brief=1 || fail=1
echo "-- the simulated server's own tests"
wine build/windows-tests/tests/host/host_tests.exe --gtest_brief=1 || fail=1

echo "-- scenario digests: Linux build against Windows build"
if ! EMBERLINE_DIGEST_DIR="$work/linux" \
  build/linux/tests/e2e_tests --gtest_filter="$digest_filter" --gtest_brief=1 >"$work/linux.log" 2>&1; then
  cat "$work/linux.log"; echo "FAIL the Linux build's scenarios"; exit 1
fi
linux_digests=$(cd "$work/linux" && ls)
windows_digests=$(cd "$work/windows" && ls)
if [ -z "$linux_digests" ]; then
  echo "FAIL no scenario digest written"; exit 1
fi
if [ "$linux_digests" != "$windows_digests" ]; then
  echo "FAIL the builds wrote different digests:"; echo "linux: $linux_digests"; echo "windows: $windows_digests"; exit 1
fi
for name in $linux_digests; do
  if cmp -s "$work/linux/$name" "$work/windows/$name"; then
    echo "same  $name ($(wc -l <"$work/linux/$name") lines)"
  else
    echo "DIFF  $name (first differences, - Linux + Windows):"
    diff -u "$work/linux/$name" "$work/windows/$name" | sed -n '3,40p' || true
    fail=1
  fi
done
exit $fail
