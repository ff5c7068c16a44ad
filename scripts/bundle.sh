#!/usr/bin/env bash
# Makes the install bundle emberline-<version>.tar.gz and emberline-<version>.zip,
# both holding
#   addons/emberline/dlls/emberline_mm_i386.so   (the Linux library)
#   addons/emberline/dlls/emberline_mm.dll       (the Windows library)
#   addons/emberline/emberline_mm.ini            (dist/emberline_mm.ini)
#   addons/emberline/INSTALL.txt                 (dist/INSTALL.txt)
# so that an admin unpacks either one into the mod folder.
#   scripts/bundle.sh [--so FILE] [--dll FILE] [--out DIR] [--version X.Y]
# Without --so the library of build/linux is used (built when missing);
# without --dll the DLL is built now with scripts/build.sh windows.
# `cmake --build build/linux --target bundle` calls this.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
so="" dll="" out="$root/build/linux/dist" version=""
while [ $# -gt 0 ]; do
  case "$1" in
    --so) so=$2; shift 2 ;;
    --dll) dll=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    *) echo "bundle: unknown argument $1" >&2; exit 1 ;;
  esac
done
if [ -z "$version" ]; then
  version=$(sed -n 's/^project(emberline VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
fi
[ -n "$version" ] || { echo "bundle: no version found in CMakeLists.txt" >&2; exit 1; }

cd "$root"
if [ -z "$so" ]; then
  so=build/linux/src/emberline_mm_i386.so
  [ -f "$so" ] || scripts/build.sh linux >/dev/null
fi
if [ -z "$dll" ]; then
  # The same flavour as the Windows stage of the test command; its output
  # is shown only when it fails.
  log=$(mktemp "${TMPDIR:-/tmp}/emberline-bundle-dll.XXXXXX")
  if ! scripts/build.sh windows -DEMBERLINE_TESTS=OFF >"$log" 2>&1; then
    cat "$log" >&2; rm -f "$log"; echo "bundle: the Windows build failed" >&2; exit 1
  fi
  rm -f "$log"
  dll=build/windows/src/emberline_mm.dll
fi
for f in "$so" "$dll" dist/emberline_mm.ini dist/INSTALL.txt; do
  [ -f "$f" ] || { echo "bundle: $f is missing" >&2; exit 1; }
done

name="emberline-$version"
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/emberline-bundle.XXXXXX")
trap 'rm -rf "$stage"' EXIT
dir="$stage/addons/emberline"
mkdir -p "$dir/dlls"
install -m 0755 "$so" "$dir/dlls/emberline_mm_i386.so"
install -m 0644 "$dll" "$dir/dlls/emberline_mm.dll"
install -m 0644 dist/emberline_mm.ini "$dir/emberline_mm.ini"
sed "s/@VERSION@/$version/g" dist/INSTALL.txt >"$dir/INSTALL.txt"
chmod 0644 "$dir/INSTALL.txt"

# Written beside the final names and moved into place, so a failed run
# never leaves half an archive under the real name.
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "$out/$name.tar.gz.part" addons
(cd "$stage" && zip -q -r -X "$out/$name.zip.part" addons)
mv -f "$out/$name.tar.gz.part" "$out/$name.tar.gz"
mv -f "$out/$name.zip.part" "$out/$name.zip"
echo "bundle: $out/$name.tar.gz"
echo "bundle: $out/$name.zip"
