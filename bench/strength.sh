#!/usr/bin/env bash
# Calibration of the strength levels ("UCI_LimitStrength", "UCI_Elo") at
# 10+0.1, the table of the README:
#  1. Vesk at UCI_Elo X against Debian's Stockfish limited to the same
#     UCI_Elo X, for each X given (default 1400 1700 2000 2200): the score
#     should lie between 35 % and 65 %.
#  2. Vesk against Vesk between neighbouring levels (1700 against 1400, and
#     so on): the higher level should score above 50 %.
# Each match prints its games and a summary line; the last lines of the
# run are one table row per match. Games are played by
# ../shared/tools/match.mjs with fresh engine processes, as a GUI would.
# Usage: bench/strength.sh [path/to/vesk] [games per match, default 100]
#        [concurrent games, default 6] [levels, default "1400 1700 2000 2200"]
#        [matches: "all" (default), "stockfish" (1. only) or "order" (2. only)]
set -euo pipefail
cd "$(dirname "$0")/.."
vesk=${1:-build/vesk}
games=${2:-100}
concurrency=${3:-6}
levels=${4:-1400 1700 2000 2200}
matches=${5:-all}
stockfish=${STOCKFISH:-/usr/games/stockfish}
match=../shared/tools/match.mjs
if [ ! -x "$vesk" ]; then
  echo "no engine binary at $vesk (build first: make build)" >&2
  exit 1
fi
if [ ! -x "$stockfish" ]; then
  echo "no Stockfish at $stockfish (Debian: apt-get install stockfish)" >&2
  exit 1
fi
vesk=$(realpath "$vesk")
match=$(realpath "$match")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # no book file here

rows=()
# One match; its JSON summary (the last line) becomes a table row.
play() {
  local label=$1 seed=$2
  shift 2
  node "$match" "$@" --tc 10+0.1 --games "$games" --concurrency "$concurrency" --seed "$seed" |
    tee "$work/out"
  rows+=("$(tail -n 1 "$work/out" | node -e '
    const r = JSON.parse(require("fs").readFileSync(0, "utf8"));
    const faults = Object.values(r.faults).reduce((a, b) => a + b, 0);
    // A match won or lost in full has no finite Elo difference (null).
    const elo = (x) => (x === null ? (r.score >= 0.5 ? "+inf" : "-inf") : x.toFixed(0));
    console.log(`| ${process.argv[1]} | ${r.games} | +${r.wins} -${r.losses} =${r.draws} | ` +
      `${(100 * r.score).toFixed(1)} % | ${elo(r.elo)} [${elo(r.elo_lo)}, ${elo(r.elo_hi)}] | ${faults} |`);
  ' "$label")")
}

vesk_at() { echo "name=vesk$1 cmd=$vesk opt.UCI_LimitStrength=true opt.UCI_Elo=$1"; }

seed=1
for elo in $levels; do
  [ "$matches" = order ] && break
  play "Vesk $elo - Stockfish $elo" "$seed" --a "$(vesk_at "$elo")" \
    --b "name=sf$elo cmd=$stockfish opt.UCI_LimitStrength=true opt.UCI_Elo=$elo"
  seed=$((seed + 1))
done
previous=
for elo in $levels; do
  [ "$matches" = stockfish ] && break
  if [ -n "$previous" ]; then
    play "Vesk $elo - Vesk $previous" "$seed" --a "$(vesk_at "$elo")" --b "$(vesk_at "$previous")"
    seed=$((seed + 1))
  fi
  previous=$elo
done

echo
echo "| match (first named is scored) | games | +wins -losses =draws | score | Elo [95 %] | faults |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
