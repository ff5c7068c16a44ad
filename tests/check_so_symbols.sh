#!/usr/bin/env bash
# The Linux library exports exactly the eight entry points, needs no C++
# runtime and no glibc symbol newer than GLIBC_2.3 (servers run on old
# distributions with their own old libstdc++).
set -euo pipefail
# Further arguments are patterns of libraries that an instrumented build may
# need as well (the sanitizer runtimes); the shipped library gets none.
so=${1:?usage: check_so_symbols.sh library.so [allowed-library-pattern...]}
shift
fail=0

expected="GetEngineFunctions GetEngineFunctions_Post GetEntityAPI2 GetEntityAPI2_Post GiveFnptrsToDll Meta_Attach Meta_Detach Meta_Query"
exported=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$exported" != "$expected" ]; then
  echo "FAIL exports: got [$exported], want [$expected]"; fail=1
fi

needed=$(readelf -d "$so" | awk '/NEEDED/ {gsub(/[\[\]]/, "", $NF); print $NF}')
for lib in $needed; do
  case "$lib" in
    libc.so.6|libm.so.6|libdl.so.2|ld-linux.so.2) ;;
    *)
      allowed=0
      for pattern in "$@"; do
        # shellcheck disable=SC2254
        case "$lib" in $pattern) allowed=1 ;; esac
      done
      [ $allowed -eq 1 ] || { echo "FAIL needs $lib"; fail=1; } ;;
  esac
done

versions=$(objdump -T "$so" | grep -o '(\?[A-Z]*_[0-9][0-9.]*)\?' | tr -d '()' | sort -u || true)
if echo "$versions" | grep -qE 'GLIBCXX|CXXABI|GCC_'; then
  echo "FAIL C++ runtime or libgcc symbol versions: $(echo "$versions" | grep -E 'GLIBCXX|CXXABI|GCC_' | tr '\n' ' ')"; fail=1
fi
newest=$(echo "$versions" | grep '^GLIBC_' | sed 's/GLIBC_//' | sort -t. -k1,1n -k2,2n -k3,3n | tail -n 1)
if [ -n "$newest" ]; then
  if [ "$(printf '%s\n2.3\n' "$newest" | sort -t. -k1,1n -k2,2n -k3,3n | tail -n 1)" != "2.3" ] && [ "$newest" != "2.3" ]; then
    echo "FAIL needs GLIBC_$newest, newer than GLIBC_2.3"; fail=1
  fi
fi
echo "newest glibc symbol version: GLIBC_${newest:-none}"
[ $fail -eq 0 ] && echo "exports and dependencies OK"
exit $fail
