#!/usr/bin/env bash
# Builds the benchmarks (build/bench, a Release build with EMBERLINE_BENCH on)
# and measures every per-frame path of the plug-in, called through the loaded
# library's hook tables on the standard server of each mod (Counter-Strike,
# Day of Defeat), beside its floor:
#   1. callgrind counts the instructions of each path and each floor
#      (emberline_call_count, one dump a path), which this script turns into
#      instructions per call;
#   2. emberline_bench times them (each benchmark 9 times, interleaved at
#      random with the others; the table shows medians) and ends with one
#      table of both: time and instructions per call, floor, ratios, targets.
# Extra arguments go to emberline_bench, for example
# --benchmark_filter=pack or --benchmark_repetitions=3; a
# --benchmark_filter also picks the paths counted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh bench -DEMBERLINE_BENCH=ON -DEMBERLINE_TESTS=OFF >/dev/null

filter=.
for arg in "$@"; do
  case "$arg" in --benchmark_filter=*) filter=${arg#--benchmark_filter=} ;; esac
done
dumps=build/bench/calls
rm -rf "$dumps" && mkdir -p "$dumps"
valgrind --tool=callgrind --dump-instr=no --dump-line=no --callgrind-out-file="$dumps/out" \
  build/bench/bench/emberline_call_count --filter="$filter" >/dev/null 2>"$dumps/log" \
  || { cat "$dumps/log" >&2; exit 1; }
# Each dump is named "<path>@<calls>" and holds those calls alone; the dump
# at the program's end has no name.
awk 'FNR == 1 { name = "" }
     /^desc: Trigger: Client Request: / { split($5, dump, "@"); name = dump[1]; calls = dump[2] }
     /^summary:/ && name != "" { printf "%s %.2f\n", name, $2 / calls }' "$dumps"/out.* >"$dumps/instructions.txt"

exec build/bench/bench/emberline_bench --instructions="$dumps/instructions.txt" \
  --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true "$@"
