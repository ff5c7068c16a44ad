#!/usr/bin/env bash
# Fuzz targets (libFuzzer, built with clang in build/fuzz): each runs on its
# committed corpus (fuzz/corpus/<target>) and then fuzzes for a bounded time
# (EMBERLINE_FUZZ_SECONDS, 20 by default). A crash, a broken invariant, a
# leak or a hang fails the stage; the input is left in build/fuzz/artifacts.
# Longer runs: scripts/fuzz-long.sh.
set -euo pipefail
seconds=${EMBERLINE_FUZZ_SECONDS:-20}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/fuzz -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-i386-clang.cmake \
  -DEMBERLINE_FUZZ=ON -DEMBERLINE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_ini_store fuzz_players_file fuzz_server
mkdir -p build/fuzz/artifacts
for target in fuzz_ini_store fuzz_players_file fuzz_server; do
  # New inputs go to a scratch folder: the committed corpus stays as it is.
  scratch=$(mktemp -d)
  echo "-- $target: ${seconds}s"
  status=0
  build/fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$PWD/build/fuzz/artifacts/$target-" "$scratch" "fuzz/corpus/$target" \
    > "build/fuzz/$target.log" 2>&1 || status=$?
  rm -rf "$scratch"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "build/fuzz/$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "build/fuzz/$target.log"
    echo "$target failed; the input is in build/fuzz/artifacts"
    exit 1
  fi
done
