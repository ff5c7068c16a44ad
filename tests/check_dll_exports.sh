#!/usr/bin/env bash
# The Windows DLL exports the eight entry points undecorated at ordinals 1
# to 8, needs no MinGW runtime DLL and carries its version resource.
set -euo pipefail
dll=${1:?usage: check_dll_exports.sh emberline_mm.dll}
objdump=i686-w64-mingw32-objdump
fail=0

expected=$(printf '%s\n' "1 GiveFnptrsToDll" "2 GetEngineFunctions" "3 GetEngineFunctions_Post" "4 GetEntityAPI2" \
  "5 GetEntityAPI2_Post" "6 Meta_Attach" "7 Meta_Detach" "8 Meta_Query")
# In objdump's name table the bracketed number is the ordinal minus the base (1).
ordinals=$($objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | awk '/^[ \t]*\[ *[0-9]+\]/ {n=$0; sub(/^[ \t]*\[ */, "", n); sub(/\].*/, "", n); print n+1, $NF}' | sort -n)
if [ "$ordinals" != "$expected" ]; then
  echo "FAIL export table:"; echo "$ordinals"; fail=1
fi

for lib in $($objdump -p "$dll" | awk '/DLL Name:/ {print $3}'); do
  case "$(echo "$lib" | tr 'A-Z' 'a-z')" in
    kernel32.dll|msvcrt.dll|user32.dll) ;;
    *) echo "FAIL needs $lib"; fail=1 ;;
  esac
done

for s in "Emberline -- Metamod Plugin DLL" "Emberline Plugin" "emberline_mm.dll" "3.10"; do
  if ! strings -el "$dll" | grep -qF "$s"; then echo "FAIL version resource lacks \"$s\""; fail=1; fi
done
[ $fail -eq 0 ] && echo "DLL exports, dependencies and version resource OK"
exit $fail
