#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-
# behaviour sanitizers), replays the kept regression inputs, then fuzzes each
# target for SECONDS (default 60) starting from the committed seed corpus
# (for the Syzygy and Gaviota file checks, also from the small shared table
# files, which the project does not commit).
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fen position setoption go protocol pgn syzygy_file gaviota_file)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESK_FUZZ=ON -DVESK_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" -- --no-print-directory >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  binary=build-fuzz/fuzz_$target
  regressions=fuzz/regressions/$target
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$binary" -runs=0 "$regressions"/* >"$work/$target-regressions.log" 2>&1 || {
      echo "fuzz_$target: a kept regression input fails again"; tail -30 "$work/$target-regressions.log"; status=1; }
  fi
  mkdir -p "$work/$target"
  cp fuzz/corpus/"$target"/* "$work/$target/"
  if [ "$target" = syzygy_file ] && [ -d ../shared/data/syzygy ]; then
    find ../shared/data/syzygy -name '*.rtb?' -size -4k -exec cp {} "$work/$target/" \;
  fi
  if [ "$target" = gaviota_file ] && [ -d ../shared/data/gaviota ]; then
    find ../shared/data/gaviota -name '*.gtb.cp4' -size -4k -exec cp {} "$work/$target/" \;
  fi
  if "$binary" "$work/$target" -max_total_time="$seconds" -max_len=4096 -timeout=20 \
       -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/crash-$target-" \
       >"$work/$target.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$target: ${seconds}s, $runs inputs, no fault"
  else
    echo "fuzz_$target: FAULT"; tail -40 "$work/$target.log"
    mkdir -p fuzz/artifacts && cp "$work"/crash-"$target"-* fuzz/artifacts/ 2>/dev/null || true
    status=1
  fi
done
exit $status
