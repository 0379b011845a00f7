#!/usr/bin/env bash
# Soak: many fast games against itself and against Debian's stockfish, with
# one and four threads, part of them under the address sanitizer, then the
# memory check across games inside one process. Prints each match's JSON
# summary (its "faults" must be empty) and the resident sizes.
#   bench/soak.sh [GAMES_PER_MATCH]   (default 40)
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-40}
match=../shared/tools/match.mjs
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
[ -x "$stockfish" ] || { echo "stockfish not found (apt-get install stockfish)"; exit 1; }

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build -j "$(nproc)" >/dev/null
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$(nproc)" >/dev/null

concurrency=$(( $(nproc) / 2 )); [ "$concurrency" -ge 1 ] || concurrency=1
run() {  # name, then match.mjs arguments
  local name=$1; shift
  printf '%-28s ' "$name"
  node "$match" "$@" --games "$games" --concurrency "$concurrency" --quiet | tail -n 1
}
vesk1='name=vesk cmd=./build/vesk opt.OwnBook=false "opt.Number of Threads=1"'
vesk4='name=vesk4 cmd=./build/vesk opt.OwnBook=false "opt.Number of Threads=4"'
asan='name=vesk-asan cmd=./build-asan/vesk opt.OwnBook=false "opt.Number of Threads=2"'
sf="name=sf cmd=$stockfish opt.UCI_LimitStrength=true opt.UCI_Elo=1800"

run "self 1+0.01, 1 vs 4 threads" --a "$vesk1" --b "$vesk4" --tc 1+0.01
run "self 5+0.05, 1 thread"       --a "$vesk1" --b "$vesk1" --tc 5+0.05
run "stockfish 5+0.05, 1 thread"  --a "$vesk1" --b "$sf" --tc 5+0.05
run "stockfish 5+0.05, 4 threads" --a "$vesk4" --b "$sf" --tc 5+0.05
run "asan self 5+0.05"            --a "$asan" --b "$vesk1" --tc 5+0.05 --margin 500
printf '%-28s ' "memory, one process"
node bench/soak_memory.mjs ./build/vesk --games "$games" --movetime 10 --threads 4
