#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60), JOBS at a time (default
# 3), from its seed corpus in fuzz/<name>/corpus/. New inputs go to
# BUILD/fuzz-corpus/<name>/, findings to BUILD/fuzz-findings/; the status
# is 1 when any target found something (its log is shown).
#
#   fuzz/run-all.sh BUILD [SECONDS] [JOBS]     e.g. fuzz/run-all.sh build-fuzz 3600
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:?the build directory of a -DTAVIKO_FUZZ=ON build}
seconds=${2:-60}
jobs=${3:-3}
names=(run numbers decimal_to_double dos_names text_screen command_line dos_c_library)

mkdir -p "$build/fuzz-findings"
run_one() {
  local name=$1
  mkdir -p "$build/fuzz-corpus/$name"
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" \
    "$build/fuzz-corpus/$name" "fuzz/$name/corpus" >"$build/fuzz-$name.log" 2>&1
}

declare -A pids=()
failed=0
finish_one() {
  local name=$1
  if wait "${pids[$name]}"; then
    echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$name.log" |
      grep -o '[0-9]*$') runs, nothing found"
  else
    failed=1
    echo "fuzz_$name: FOUND SOMETHING (log: $build/fuzz-$name.log)"
    grep -E 'ERROR|SUMMARY|Test unit written|#[0-9]+ 0x' "$build/fuzz-$name.log" | sed -n 1,30p
  fi
  unset "pids[$name]"
}

for name in "${names[@]}"; do
  while [ "${#pids[@]}" -ge "$jobs" ]; do
    for running in "${!pids[@]}"; do
      if ! kill -0 "${pids[$running]}" 2>/dev/null; then finish_one "$running"; fi
    done
    sleep 1
  done
  run_one "$name" &
  pids[$name]=$!
done
for running in "${!pids[@]}"; do finish_one "$running"; done
exit "$failed"
