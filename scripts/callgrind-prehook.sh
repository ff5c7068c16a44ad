#!/usr/bin/env bash
# Whether a pre hook on AddToFullPack pays: one frame's packing on the
# Counter-Strike standard server (32 viewers, 256 entities each), counted by
# callgrind under today's post hook and under a pre-hook design that spares
# the game the packing of a laser the viewer must not see
# (bench/prehook_model.cpp, bench/prehook_count.cpp). For three cases
# (enemysees 0; enemysees 1, where only each viewer's own beam is hidden;
# enemysees 1 with the own beam shown, where nothing is) it prints the
# instructions per frame of both designs with the simulated game, then the
# same with the simulated game's AddToFullPack replaced by the real game's
# cost a call.
#   scripts/callgrind-prehook.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh bench -DEMBERLINE_BENCH=ON -DEMBERLINE_TESTS=OFF >/dev/null

# Instructions of one call of the real Counter-Strike game's AddToFullPack
# (ReGameDLL_CS behind Metamod-R, counted by callgrind on a real server).
real_pack=470

dumps=build/bench/prehook
rm -rf "$dumps" && mkdir -p "$dumps"
valgrind --tool=callgrind --dump-instr=no --dump-line=no --callgrind-out-file="$dumps/out" \
  build/bench/bench/emberline_prehook_count >"$dumps/cases.txt" 2>"$dumps/log" \
  || { cat "$dumps/log" >&2; exit 1; }
# Each dump is named "<case>/<loop>@<frames>".
awk 'FNR == 1 { name = "" }
     /^desc: Trigger: Client Request: / { split($5, dump, "@"); name = dump[1]; frames = dump[2] }
     /^summary:/ && name != "" { printf "%s %.0f\n", name, $2 / frames }' "$dumps"/out.* >"$dumps/frames.txt"

awk -v real="$real_pack" '
  FNR == NR { split($1, key, "/"); count[key[1], key[2]] = $2; next }
  { cases[++n] = $1; packed[$1] = $3; hidden[$1] = $5 }
  END {
    print "AddToFullPack in one frame of the Counter-Strike standard server: 32 viewers, 256 entities each."
    print "Instructions per frame, counted by callgrind: the game, Metamod'"'"'s dispatch of one hook per"
    print "entity (as the benchmarks'"'"' floors count it) and the hook; floor: the game and an empty post hook."
    print "post: today'"'"'s post hook; pre: a pre hook that supersedes the game for a hidden laser."
    printf "\n%-15s %7s %9s %9s %9s %9s %9s\n", "case", "hidden", "floor", "post", "pre", "saving", "game/call"
    for (i = 1; i <= n; i++) {
      c = cases[i]
      g = hidden[c] ? count[c, "game_hidden"] / hidden[c] : 0
      printf "%-15s %7d %9d %9d %9d %9d %9.0f\n", c, hidden[c], count[c, "floor"], count[c, "post"],
             count[c, "pre"], count[c, "post"] - count[c, "pre"], g
    }
    printf "\nThe same with the real game: every call of the game counted at %d instructions\n", real
    printf "instead of the simulated game'"'"'s %.0f on average.\n", count[cases[1], "game"] / packed[cases[1]]
    printf "%-15s %7s %9s %9s %9s %9s\n", "case", "hidden", "floor", "post", "pre", "saving"
    for (i = 1; i <= n; i++) {
      c = cases[i]
      game = count[c, "game"]; gh = count[c, "game_hidden"]
      floor = count[c, "floor"] - game + packed[c] * real
      post = count[c, "post"] - game + packed[c] * real
      pre = count[c, "pre"] - (game - gh) + (packed[c] - hidden[c]) * real
      printf "%-15s %7d %9d %9d %9d %9d\n", c, hidden[c], floor, post, pre, post - pre
    }
  }' "$dumps/frames.txt" "$dumps/cases.txt"
