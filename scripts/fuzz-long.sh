#!/usr/bin/env bash
# One fuzz target for longer than the test command does:
#   scripts/fuzz-long.sh fuzz_server 600          # ten minutes
#   scripts/fuzz-long.sh fuzz_ini_store 3600 -jobs=4 -workers=4
# Builds build/fuzz first. Inputs it finds are kept in build/fuzz/corpus/
# <target> (seeded from fuzz/corpus/<target>) and reused by the next run; a
# crash, leak or hang is written to build/fuzz/artifacts/. Extra arguments go
# to libFuzzer. An input worth keeping (one that found a fault, once fixed)
# is copied into fuzz/corpus/<target> by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz-long.sh fuzz_ini_store|fuzz_players_file|fuzz_server SECONDS [libFuzzer options...]}
seconds=${2:?usage: fuzz-long.sh TARGET SECONDS [libFuzzer options...]}
shift 2
cmake -S . -B build/fuzz -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-i386-clang.cmake \
  -DEMBERLINE_FUZZ=ON -DEMBERLINE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc 2>/dev/null || echo 2)" --target "$target"
mkdir -p "build/fuzz/corpus/$target" build/fuzz/artifacts
exec "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$PWD/build/fuzz/artifacts/$target-" "$@" "build/fuzz/corpus/$target" "fuzz/corpus/$target"
