#!/usr/bin/env bash
# clang-tidy over the engine's sources (board, eval, search, frontend,
# knowledge) with the checks of .clang-tidy. Fails on any finding that
# tools/tidy-baseline.txt does not list; a listed finding that is gone is
# only reported, so that the baseline can shrink.
#   tools/tidy.sh [DIR]   DIR: where the clang compile database is made
#                         (default build-tidy); JOBS: parallel runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
db=${1:-$root/build-tidy}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
baseline=$root/tools/tidy-baseline.txt
# The version the checks and the baseline are kept with (Debian 12's); a
# newer clang-tidy brings checks of its own, so there new findings only warn.
tidy_version=14

# A compile database of clang's own flags (GCC's LTO flags are not clang's),
# made afresh so that it lists the files there are now.
cmake -S "$root" -B "$db" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVESK_TESTS=OFF -DVESK_STYLE_CHECKS=OFF >/dev/null

output=$(mktemp)
trap 'rm -f "$output" "$output.found"' EXIT
run-clang-tidy -p "$db" -j "$jobs" -quiet "$root/(board|eval|search|frontend|knowledge)/" \
  >"$output" 2>/dev/null || true
if ! grep -q '^clang-tidy' "$output"; then
  echo "tidy: clang-tidy did not run (is Debian's clang-tidy installed?)" >&2
  exit 1
fi

# One line per finding, without line and column (they move with every edit)
# and without the complexity figure (it moves with the function): path,
# check, message.
sed 's/\x1b\[[0-9;]*m//g' "$output" |
  grep -E '^/[^:]+:[0-9]+:[0-9]+: (warning|error): .* \[[a-z0-9.,-]+\]$' |
  sed -E "s#^$root/##; s#^([^:]+):[0-9]+:[0-9]+: (warning|error): (.*) \[([a-z0-9.,-]+)\]\$#\1: [\4] \3#" |
  sed -E 's/ has cognitive complexity of [0-9]+ \(threshold [0-9]+\)/ is above the cognitive-complexity threshold/' |
  sort -u >"$output.found"

new=$(grep -vxF -f <(grep -v '^#' "$baseline") "$output.found" || true)
gone=$(grep -v '^#' "$baseline" | grep -vxF -f "$output.found" || true)
count=$(wc -l <"$output.found")
if [ -n "$gone" ]; then
  echo "tidy: no longer found, to be removed from tools/tidy-baseline.txt:"
  echo "$gone" | sed 's/^/  /'
fi
version=$(clang-tidy --version | sed -nE 's/.*LLVM version ([0-9]+).*/\1/p' | head -1)
if [ -n "$new" ] && [ "$version" != "$tidy_version" ]; then
  echo "tidy: clang-tidy $version finds what version $tidy_version, which keeps the baseline, did not:"
  echo "$new" | sed 's/^/  /'
  echo "tidy: reported, not failed"
  exit 0
fi
if [ -n "$new" ]; then
  echo "tidy: findings not in tools/tidy-baseline.txt:" >&2
  echo "$new" | sed 's/^/  /' >&2
  echo "tidy: fix them (the full messages: run-clang-tidy -p $db FILE), or give the" >&2
  echo "      reason in the commit and add the line to tools/tidy-baseline.txt" >&2
  exit 1
fi
echo "tidy: $count findings, all in the baseline"
