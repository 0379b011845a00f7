#!/usr/bin/env bash
# What the endgame tables cost the search: nodes per second of timed
# searches from positions of three to five men, without tables, with the
# Syzygy files, with the Gaviota files and with both in one directory, each
# with 1 and with 4 threads. Target: with tables on, no more than a small
# fraction below the figure without them. (A probe that knows the position
# ends the node at once, so fewer nodes are searched below it; the figure is
# what each node costs on average.)
# Usage: bench/egbb.sh [path/to/vesk] [seconds per search, default 2]
set -euo pipefail
cd "$(dirname "$0")/.."
vesk=${1:-build/vesk}
seconds=${2:-2}
shared=$(realpath ../shared/data)
if [ ! -x "$vesk" ]; then
  echo "no engine binary at $vesk (build first: make build)" >&2
  exit 1
fi
vesk=$(realpath "$vesk")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/both"
ln -s "$shared"/syzygy/*.rtb? "$shared"/gaviota/*.gtb.cp4 "$work/both/"
cd "$work"  # no book file here

positions=(
  "8/8/8/4k3/8/8/8/K6R w - - 0 1"          # K+R vs K
  "8/8/8/8/4K3/8/6k1/2B3N1 w - - 0 1"      # K+B+N vs K
  "8/8/8/3k4/8/1r6/8/KQ6 w - - 0 1"        # K+Q vs K+R
  "8/5k2/8/2p5/8/8/5P2/4K3 w - - 0 1"      # K+P vs K+P
  "4k3/8/8/8/3r4/8/4P3/4K2R w - - 0 1"     # K+R+P vs K+R: five men, no file here
)
configs=("none:c:/egbb/" "syzygy:$shared/syzygy/" "gaviota:$shared/gaviota/" "both:$work/both/")

# Nodes per second of one search: nodes / time of its final statistics.
speed() {
  local path=$1 threads=$2 fen=$3 line
  line=$({
    printf 'setoption name Bitbases Path value %s\n' "$path"
    printf 'setoption name Number of Threads value %d\nisready\n' "$threads"
    printf 'position fen %s\ngo movetime %d\n' "$fen" $((seconds * 1000))
    sleep $((seconds + 1))
    printf 'quit\n'
  } | "$vesk" | grep '^info time ' | tail -1)
  awk '{ for (i = 1; i < NF; i++) { if ($i == "time") t = $(i + 1); if ($i == "nodes") n = $(i + 1) }
         printf "%.0f\n", n / (t / 1000) }' <<<"$line"
}

for threads in 1 4; do
  echo "threads $threads (nodes/s; ratio to no tables)"
  declare -A total=()
  for fen in "${positions[@]}"; do
    line=$(printf '  %-42s' "$fen")
    base=0
    for config in "${configs[@]}"; do
      name=${config%%:*}
      s=$(speed "${config#*:}" "$threads" "$fen")
      [ "$name" = none ] && base=$s
      total[$name]=$(( ${total[$name]:-0} + s ))
      line+=$(awk -v n="$name" -v s="$s" -v b="$base" 'BEGIN { printf "  %s %d (%.2f)", n, s, s / b }')
    done
    echo "$line"
  done
  line="  all positions"
  for config in "${configs[@]}"; do
    name=${config%%:*}
    line+=$(awk -v n="$name" -v s="${total[$name]}" -v b="${total[none]}" 'BEGIN { printf "  %s %.2f", n, s / b }')
  done
  echo "$line"
  unset total
done
