#!/usr/bin/env bash
# Builds the benchmarks (build/bench, a Release build with EMBERLINE_BENCH on)
# and runs them: every per-frame path of the plug-in, called through the
# loaded library's hook tables in the simulated server, beside its floor, then
# the table of ratios. Each benchmark runs 9 times, interleaved at random with
# the others, and the table shows medians. Extra arguments go to the program,
# for example --benchmark_filter=pack or --benchmark_repetitions=3.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh bench -DEMBERLINE_BENCH=ON -DEMBERLINE_TESTS=OFF >/dev/null
exec build/bench/bench/emberline_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true "$@"
