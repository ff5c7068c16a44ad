#!/usr/bin/env bash
# The install bundle: cpack's archives made from build/linux (10-linux) and
# build/windows (20-windows), their SHA256SUMS, both archives unpacked into
# fresh folders and checked: the exact layout, the same files in both, the
# libraries' exports and dependencies, the bundled INI check (static Linux
# program and Windows .exe) on the bundled INI, and each library loaded
# through the simulated server with the bundled INI - the .so by the Linux
# emberline-sim, the .dll by the Windows one under Wine - with the same
# results.
set -euo pipefail
jobs=$(nproc 2>/dev/null || echo 2)
version=$(sed -n 's/^project(emberline VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="emberline-$version"

[ -x build/linux/sim/emberline-sim ] || scripts/build.sh linux
cmake --build build/linux --target bundle

work=$(mktemp -d "${TMPDIR:-/tmp}/emberline-bundle-check.XXXXXX")
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  if [ -d "$WINEPREFIX" ]; then wineserver -k >/dev/null 2>&1 || true; fi  # this prefix's server only
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/tar" "$work/zip"
(cd build/linux/dist && sha256sum -c SHA256SUMS) || { echo "FAIL SHA256SUMS does not match the archives"; exit 1; }
grep -q " $name.tar.gz\$" build/linux/dist/SHA256SUMS && grep -q " $name.zip\$" build/linux/dist/SHA256SUMS ||
  { echo "FAIL SHA256SUMS lacks an archive"; cat build/linux/dist/SHA256SUMS; exit 1; }
tar -xzf "build/linux/dist/$name.tar.gz" -C "$work/tar"
unzip -q "build/linux/dist/$name.zip" -d "$work/zip"

expected="addons/emberline/INSTALL.txt
addons/emberline/dlls/emberline_mm.dll
addons/emberline/dlls/emberline_mm_i386.so
addons/emberline/emberline_mm.ini
addons/emberline/tools/emberline-sim
addons/emberline/tools/emberline-sim.exe"
fail=0
for kind in tar zip; do
  got=$(cd "$work/$kind" && find . -mindepth 1 -not -type d | sed 's#^\./##' | LC_ALL=C sort)
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name.$kind holds:"; echo "$got"; fail=1
  fi
done
[ $fail -eq 0 ] || exit 1
diff -r "$work/tar" "$work/zip" || { echo "FAIL the .tar.gz and the .zip differ"; exit 1; }
cmp dist/emberline_mm.ini "$work/tar/addons/emberline/emberline_mm.ini" || { echo "FAIL the INI is not the sample"; exit 1; }
grep -q "Emberline $version" "$work/tar/addons/emberline/INSTALL.txt" || { echo "FAIL INSTALL.txt names no version"; exit 1; }
[ -x "$work/tar/addons/emberline/dlls/emberline_mm_i386.so" ] || { echo "FAIL the .so is not executable in the tarball"; exit 1; }
[ -x "$work/tar/addons/emberline/tools/emberline-sim" ] || { echo "FAIL the INI check is not executable in the tarball"; exit 1; }
file "$work/tar/addons/emberline/tools/emberline-sim" | grep -q "ELF 32-bit.*statically linked" ||
  { file "$work/tar/addons/emberline/tools/emberline-sim"; echo "FAIL the bundled INI check is no static 32-bit program"; exit 1; }
echo "layout of $name.tar.gz and $name.zip OK"

so="$work/tar/addons/emberline/dlls/emberline_mm_i386.so"
dll="$work/zip/addons/emberline/dlls/emberline_mm.dll"
ini="$work/tar/addons/emberline/emberline_mm.ini"
tests/check_so_symbols.sh "$so"
tests/check_dll_exports.sh "$dll"

# The rows of the per-second tables and of the summary, which both builds
# must print alike (other lines hold paths and build stamps).
table_rows() { tr -d '\r' <"$1" | grep -E 'laser entities on the server|^ +[0-9]+ [^ ]+ +[0-9. ]+'; }

# The bundled Linux check runs the plug-in built into it (a static program
# opens no library); it must show the same weapons as the bundled library
# does when a check loads that. Its exit status: 0 for every shipped game
# folder, 4 for a folder the INI has no section for.
weapon_rows() { tr -d '\r' <"$1" | sed -n '/^Weapons with a laser/,/^Lines/p'; }
check="$work/tar/addons/emberline/tools/emberline-sim"
echo "-- the bundled INI check on the bundled INI"
for game in valve cstrike tfc dod ns; do
  if ! "$check" --check-ini "$ini" --game "$game" >"$work/check-$game.txt" 2>&1; then
    cat "$work/check-$game.txt"; echo "FAIL --check-ini for $game"; exit 1
  fi
  [ "$(sed -n '/^Lines the plug-in ignores/{n;p;}' "$work/check-$game.txt")" = "  (none)" ] ||
    { cat "$work/check-$game.txt"; echo "FAIL --check-ini for $game complains about the sample"; exit 1; }
  grep -q "^  plug-in: (built in)$" "$work/check-$game.txt" ||
    { cat "$work/check-$game.txt"; echo "FAIL the bundled check did not run its built-in plug-in"; exit 1; }
  build/linux/sim/emberline-sim --check-ini "$ini" --game "$game" --plugin "$so" >"$work/check-$game.so.txt" 2>&1 ||
    { cat "$work/check-$game.so.txt"; echo "FAIL --check-ini for $game with the bundled .so"; exit 1; }
  [ "$(weapon_rows "$work/check-$game.txt")" = "$(weapon_rows "$work/check-$game.so.txt")" ] ||
    { diff -u "$work/check-$game.so.txt" "$work/check-$game.txt" || true; echo "FAIL the bundled check and the bundled .so show other weapons"; exit 1; }
  echo "ok    $game: $(grep '^Result' "$work/check-$game.txt")"
done
status=0
"$check" --check-ini "$ini" --game no_such_mod >"$work/check-missing.txt" 2>&1 || status=$?
[ "$status" -eq 4 ] || { cat "$work/check-missing.txt"; echo "FAIL --check-ini for a folder without a section exited $status, not 4"; exit 1; }
echo "ok    no_such_mod: exit status 4"
# It opens no library, even when asked to: a clear error, exit status 2.
status=0
"$check" --check-ini "$ini" --game cstrike --plugin "$so" >"$work/check-plugin.txt" 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q "opens no library" "$work/check-plugin.txt" ||
  { cat "$work/check-plugin.txt"; echo "FAIL the static check opened a library (exit $status)"; exit 1; }
echo "ok    --plugin: refused, exit status 2"

echo "-- the unpacked .so through the simulated server"
for scenario in scenarios/*.scn; do
  base=$(basename "$scenario" .scn)
  if ! build/linux/sim/emberline-sim "$scenario" --plugin "$so" --ini "$ini" \
      --svg "$work/$base.svg" >"$work/$base.linux.txt" 2>&1; then
    cat "$work/$base.linux.txt"; echo "FAIL $scenario with the bundled .so"; exit 1
  fi
  grep -q "Successed!" "$work/$base.linux.txt" || { cat "$work/$base.linux.txt"; echo "FAIL the bundled INI was not loaded"; exit 1; }
  [ -s "$work/$base.svg" ] || { echo "FAIL no picture for $scenario"; exit 1; }
  rows=$(table_rows "$work/$base.linux.txt" | wc -l)
  [ "$rows" -ge 10 ] || { cat "$work/$base.linux.txt"; echo "FAIL $scenario printed no tables"; exit 1; }
  echo "ok    $base: $rows table rows"
done

echo "-- the unpacked .dll through the simulated server under Wine"
for tool in wine wineboot wineserver winepath; do
  command -v "$tool" >/dev/null || { echo "60-bundle: $tool not found (scripts/setup.sh installs wine and wine32:i386)" >&2; exit 1; }
done
# The Windows test flavour that 30-wine configures; only the program is built.
cmake -S . -B build/windows-tests -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=Release -DEMBERLINE_TESTS=ON >/dev/null
cmake --build build/windows-tests -j "$jobs" --target emberline-sim >/dev/null
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
echo "-- the bundled Windows INI check under Wine, with the bundled .dll beside it"
if ! wine "$work/zip/addons/emberline/tools/emberline-sim.exe" --check-ini "$(winepath -w "$ini")" --game cstrike \
    >"$work/check-cstrike.win.txt" 2>&1; then
  cat "$work/check-cstrike.win.txt"; echo "FAIL --check-ini under Wine"; exit 1
fi
tr -d '\r' <"$work/check-cstrike.win.txt" | grep -q '^  plug-in: .*addons.emberline.dlls.emberline_mm.dll$' ||
  { cat "$work/check-cstrike.win.txt"; echo "FAIL the bundled Windows check did not load the bundled DLL"; exit 1; }
if [ "$(weapon_rows "$work/check-cstrike.txt")" != "$(weapon_rows "$work/check-cstrike.win.txt")" ]; then
  diff -u <(weapon_rows "$work/check-cstrike.txt") <(weapon_rows "$work/check-cstrike.win.txt") || true
  echo "FAIL the Windows INI check shows other weapons"; exit 1
fi
echo "same  cstrike: $(tr -d '\r' <"$work/check-cstrike.win.txt" | grep '^Result')"
for scenario in scenarios/*.scn; do
  base=$(basename "$scenario" .scn)
  if ! wine build/windows-tests/sim/emberline-sim.exe "$(winepath -w "$scenario")" \
      --plugin "$(winepath -w "$dll")" --ini "$(winepath -w "$ini")" \
      --svg "$(winepath -w "$work/$base.win.svg")" >"$work/$base.windows.txt" 2>&1; then
    cat "$work/$base.windows.txt"; echo "FAIL $scenario with the bundled .dll"; exit 1
  fi
  grep -q "Successed!" "$work/$base.windows.txt" || { cat "$work/$base.windows.txt"; echo "FAIL the bundled INI was not loaded under Wine"; exit 1; }
  if [ "$(table_rows "$work/$base.linux.txt")" != "$(table_rows "$work/$base.windows.txt")" ]; then
    echo "DIFF  $base (- Linux + Windows):"
    diff -u <(table_rows "$work/$base.linux.txt") <(table_rows "$work/$base.windows.txt") | sed -n '3,40p' || true
    fail=1
  else
    echo "same  $base"
  fi
done
exit $fail
