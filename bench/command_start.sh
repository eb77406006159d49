#!/usr/bin/env bash
# Times the start of taviko-command, and a 5-slot run that starts it once
# per slot, beside their floors, as whole processes alternated pair by pair
# (bench/start_pair.cpp: posix_spawn and wait, no shell between). The table
# gives the medians and quartiles of each side and of the pairs' ratios.
#
#   bench/command_start.sh [BUILD_DIR]      (BUILD_DIR: build)
#
# Environment: REPS (2001 starts, 201 runs with RUN_REPS), TMPDIR (where
# the scratch directory goes: a disk or a tmpfs decides what the runs'
# fsync calls cost), CXX and CC (c++ and cc).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
bench_dir=$(cd "$(dirname "$0")" && pwd)
TAVIKO=$build/taviko
COMMAND=$build/taviko-command
for program in "$TAVIKO" "$COMMAND"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
REPS=${REPS:-2001}
RUN_REPS=${RUN_REPS:-201}

# An 8.3 name of capitals, so that the DOS view finds the directory without
# reading its parent.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/TSXXXXXX")
WORK_NAME=$(basename "$WORK" | tr 'a-z' 'A-Z')
mv "$WORK" "$(dirname "$WORK")/$WORK_NAME"
WORK="$(dirname "$WORK")/$WORK_NAME"
trap 'rm -rf "$WORK"' EXIT

# The timer, the floor of a run (bench/floor.cpp) and the trivial static C
# programs, plain and position-independent, all optimised as a user would.
${CXX:-c++} -O2 -o "$WORK/start_pair" "$bench_dir/start_pair.cpp"
${CXX:-c++} -O2 -static -o "$WORK/floor" "$bench_dir/floor.cpp"
echo 'int main(void) { return 0; }' >"$WORK/trivial.c"
${CC:-cc} -O2 -static -o "$WORK/trivial" "$WORK/trivial.c"
static_pie=no
if ${CC:-cc} -O2 -static-pie -o "$WORK/trivial-pie" "$WORK/trivial.c" 2>/dev/null; then static_pie=yes; fi

# Five slots of three variants each, the live files and the configuration,
# as bench/compare.sh's small directory has them.
mkdir -p "$WORK/SMALL"
for ext in ans asc txt gif htm; do
  for n in 1 2 3; do head -c 4096 /dev/urandom >"$WORK/SMALL/welcome$n.$ext"; done
  cp "$WORK/SMALL/welcome1.$ext" "$WORK/SMALL/welcome.$ext"
done
printf '%s\r\n' TAVIKO 0 WELCOME ANS 3 ASC 3 TXT 3 GIF 3 HTM 3 >"$WORK/SMALL/TAVIKO.CFG"
sync

# us TIME... and ms TIME...: microseconds as microseconds or milliseconds.
us() { awk 'BEGIN { for (i = 1; i < ARGC; ++i) printf "%s%.0f", (i > 1 ? "-" : ""), ARGV[i] }' "$@"; }
ms() { awk 'BEGIN { for (i = 1; i < ARGC; ++i) printf "%s%.2f", (i > 1 ? "-" : ""), ARGV[i] / 1000 }' "$@"; }

rows=()
# pair FIGURE UNIT REPS GOAL PEER_NAME A... -- B...: one row of the table,
# UNIT (us or ms) the form of the times.
pair() {
  local figure=$1 unit=$2 reps=$3 goal=$4 peer_name=$5
  shift 5
  local a a1 a3 b b1 b3 r r1 r3
  read -r a a1 a3 b b1 b3 r r1 r3 < <("$WORK/start_pair" "$reps" "$@")
  rows+=("| $figure | $($unit "$a") $unit ($($unit "$a1" "$a3")) | $peer_name $($unit "$b") $unit ($($unit "$b1" "$b3")) | $r ($r1-$r3) | $goal |")
  echo "done: $figure" >&2
}

cd "$WORK"
pair "taviko-command /? start" us "$REPS" "<= 1.3" "trivial static C program" \
  "$COMMAND" /? -- "$WORK/trivial"
if [ "$static_pie" = yes ]; then
  pair "taviko-command /? start" us "$REPS" "" "trivial static-pie C program" \
    "$COMMAND" /? -- "$WORK/trivial-pie"
  pair "trivial static-pie C program start" us "$REPS" "" "trivial static C program" \
    "$WORK/trivial-pie" -- "$WORK/trivial"
fi
cd "$WORK/SMALL"
export COMSPEC=$COMMAND
pair "5-slot run, small directory" ms "$RUN_REPS" "<= 1.15" "floor" \
  "$TAVIKO" -- "$WORK/floor" ans asc txt gif htm

filesystem=$(df -T "$WORK" | awk 'NR == 2 { print $2 }')
echo
echo "Medians (quartiles) of $REPS starts and $RUN_REPS runs, $(date -u +%Y-%m-%d), $(nproc) cores," \
  "scratch directory on $filesystem; $(basename "$build")."
echo
echo "| figure | ours | peer | ratio of the pairs, median (quartiles) | goal |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
