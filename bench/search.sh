#!/usr/bin/env bash
# Search speed, measured side by side in one run:
#  1. "vesk bench" single-threaded nodes per second next to the "bench" of
#     Debian's ethereal-chess when it is installed (a timing peer only);
#     target: at least 2.5 times the peer's figure. On a shared, noisy
#     machine give a number of side-by-side runs: each ratio is printed,
#     then their median.
#  2. Total nodes per second of timed searches with 1, 2, 4, 8 and 16
#     threads (up to the number of cores); target: at least 0.875 x N times
#     the single-threaded figure (7 at 8 threads).
# Usage: bench/search.sh [path/to/vesk] [seconds per search, default 4] [bench runs, default 1]
set -euo pipefail
cd "$(dirname "$0")/.."
vesk=${1:-build/vesk}
seconds=${2:-4}
runs=${3:-1}
if [ ! -x "$vesk" ]; then
  echo "no engine binary at $vesk (build first: make build)" >&2
  exit 1
fi
vesk=$(realpath "$vesk")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # no book file here

peer=$(command -v ethereal-chess || true)
[ -z "$peer" ] && [ -x /usr/games/ethereal-chess ] && peer=/usr/games/ethereal-chess
ratios=()
for ((run = 1; run <= runs; run++)); do
  own=$("$vesk" bench | sed -n 's/^Nodes\/second: //p')
  echo "vesk bench: $own nodes/s"
  if [ -n "$peer" ]; then
    theirs=$("$peer" bench 2>/dev/null | sed -n 's/^NPS *: *//p')
    awk -v a="$own" -v b="$theirs" 'BEGIN {
      printf "ethereal-chess bench: %d nodes/s, ratio %.2f (target at least 2.5)\n", b, a / b }'
    ratios+=("$(awk -v a="$own" -v b="$theirs" 'BEGIN { printf "%.4f", a / b }')")
  fi
done
if [ "${#ratios[@]}" -gt 1 ]; then
  printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END {
    m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "bench: median ratio of %d runs %.2f (target at least 2.5)\n", NR, m }'
fi

# Total nodes per second of one timed search from the middle-game position
# below, with the given thread count: nodes / time of the final statistics.
fen="r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
threaded_speed() {
  local line
  line=$({
    printf 'setoption name Number of Threads value %d\nsetoption name Hash value 128\n' "$1"
    printf 'isready\nposition fen %s\ngo movetime %d\n' "$fen" $((seconds * 1000))
    sleep $((seconds + 2))
    printf 'quit\n'
  } | "$vesk" | grep '^info time ' | tail -1)
  awk '{ for (i = 1; i < NF; i++) { if ($i == "time") t = $(i + 1); if ($i == "nodes") n = $(i + 1) }
         printf "%.0f\n", n / (t / 1000) }' <<<"$line"
}

cores=$(nproc)
single=$(threaded_speed 1)
echo "threads 1: $single nodes/s"
for n in 2 4 8 16; do
  [ "$n" -gt "$cores" ] && break
  speed=$(threaded_speed "$n")
  awk -v n="$n" -v s="$speed" -v one="$single" 'BEGIN {
    printf "threads %d: %d nodes/s, %.2f x single (target at least %.1f)\n", n, s, s / one, 0.875 * n }'
done
