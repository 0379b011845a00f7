#!/usr/bin/env bash
# Speed of the static evaluation: evaluations per second over a fixed set of
# positions (six seeds and the positions along fixed pseudo-random games from
# them), once with a full window and once with a null window where the lazy
# exit may cut the piece, king and passer terms. Compare runs side by side on
# one machine to see what a change to a term costs.
# Usage: bench/eval.sh [path/to/vesk] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
vesk=${1:-build/vesk}
rounds=${2:-2000}
if [ ! -x "$vesk" ]; then
  echo "no engine binary at $vesk (build first: make build)" >&2
  exit 1
fi
"$vesk" eval --speed "$rounds"
