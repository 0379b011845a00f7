#!/usr/bin/env bash
# Deep move-path counts of the standard perft positions, checked against the
# published figures, then the speed of "perft 6" from the start position next
# to Stockfish's when it is installed (ratio of wall times, lower is better).
# On a shared, noisy machine give a number of side-by-side runs: each run's
# ratio is printed, then their median.
# Usage: bench/perft.sh [path/to/vesk] [runs, default 1]
set -euo pipefail
cd "$(dirname "$0")/.."
vesk=${1:-build/vesk}
runs=${2:-1}
if [ ! -x "$vesk" ]; then
  echo "no engine binary at $vesk (build first: make build)" >&2
  exit 1
fi

# name | FEN | depth | expected count
suite=(
  "start|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|6|119060324"
  "kiwipete|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690"
  "endgame|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|6|11030083"
  "promotions|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|5|15833292"
  "talkchess|rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|5|89941194"
  "middlegame|r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|5|164075551"
)

failures=0
for row in "${suite[@]}"; do
  IFS='|' read -r name fen depth expected <<<"$row"
  output=$("$vesk" perft "$depth" "$fen")
  nodes=$(sed -n 's/^Nodes searched: //p' <<<"$output")
  seconds=$(sed -n 's/^Time: \([0-9.]*\) s$/\1/p' <<<"$output")
  if [ "$nodes" = "$expected" ]; then
    printf "ok    %-11s depth %d  %11s nodes  %7s s\n" "$name" "$depth" "$nodes" "$seconds"
  else
    printf "FAIL  %-11s depth %d  got %s, expected %s\n" "$name" "$depth" "$nodes" "$expected"
    failures=$((failures + 1))
  fi
done

# Speed next to a peer, both timed by the wall clock of this script.
# Debian installs it under /usr/games.
peer=$(command -v stockfish || true)
[ -z "$peer" ] && [ -x /usr/games/stockfish ] && peer=/usr/games/stockfish
if [ -n "$peer" ]; then
  ratios=()
  for ((run = 1; run <= runs; run++)); do
    t0=$(date +%s.%N)
    "$vesk" perft 6 >/dev/null
    t1=$(date +%s.%N)
    printf 'position startpos\ngo perft 6\nquit\n' | "$peer" >/dev/null
    t2=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
      printf "speed: vesk %.2f s, stockfish %.2f s, ratio %.2f (target at most 0.6)\n", b - a, c - b, (b - a) / (c - b) }'
    ratios+=("$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "%.4f", (b - a) / (c - b) }')")
  done
  if [ "$runs" -gt 1 ]; then
    printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END {
      m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      printf "speed: median ratio of %d runs %.2f (target at most 0.6)\n", NR, m }'
  fi
else
  echo "speed: stockfish not installed, no peer timing"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures perft count(s) wrong" >&2
  exit 1
fi
