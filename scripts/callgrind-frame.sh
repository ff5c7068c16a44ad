#!/usr/bin/env bash
# The instruction count of the standard frame: 32 players with lasers, each a
# viewer, 256 entities packed for each, on the simulated server with the
# built plug-in (bench/standard_server.h), under each mod: Counter-Strike
# (sides by player model) and Day of Defeat (sides by team number).
# valgrind's callgrind counts the instructions of N frames (default 100, so
# the 0.25 s switch poll runs in 4 of them at the 10 ms frame time); the
# script prints the mean per frame, for the whole frame and for the plug-in's
# own code. Instruction counts do not depend on the machine's speed or load:
# compare them across machines and changes (same compiler and C library).
#   scripts/callgrind-frame.sh [frames]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-100}
scripts/setup.sh
scripts/build.sh bench -DEMBERLINE_BENCH=ON -DEMBERLINE_TESTS=OFF >/dev/null

# The plug-in's own instructions in the Counter-Strike frame before its
# sides were computed once a frame (Debian 12's gcc 12), and the target: a
# fifth of it.
cstrike_before=851042
cstrike_target=$((cstrike_before / 5))

echo "standard frame: 32 players with lasers, 32 viewers, 256 entities packed each; mean of $frames frames"
for mod in cstrike dod; do
  out=build/bench/callgrind.frame.$mod.out
  log=build/bench/callgrind.frame.$mod.log
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
    build/bench/bench/emberline_frame_count "$mod" "$frames" >/dev/null 2>"$log" \
    || { cat "$log" >&2; exit 1; }
  total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  plugin=$(callgrind_annotate --inclusive=no --threshold=100 "$out" |
    awk '/emberline_mm_i386\.so\]/ { gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  echo "$mod:"
  printf '  whole frame (engine, game, Metamod and plug-in): %d instructions\n' $((total / frames))
  printf '  in the plug-in:                                   %d instructions\n' $((plugin / frames))
  if [ "$mod" = cstrike ] && [ "$cstrike_target" -gt 0 ]; then
    verdict=met; [ $((plugin / frames)) -le "$cstrike_target" ] || verdict=MISSED
    printf '  target for the plug-in: at most %d (a fifth of %d): %s\n' "$cstrike_target" "$cstrike_before" "$verdict"
  fi
  echo "  (callgrind data: $out)"
done
