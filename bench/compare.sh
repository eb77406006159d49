#!/usr/bin/env bash
# Times taviko and taviko-command as whole processes beside what a user would
# run instead, in one run: each pair of commands alternates, REPS times, and
# the table gives the medians, their ratio and the goal for it. Directory
# reads (getdents64 passes) and stat calls per run come from strace where it
# is installed, peak resident memory from /usr/bin/time.
#
#   bench/compare.sh [--quick] [BUILD_DIR]      (BUILD_DIR: build)
#
# Environment: REPS (11; --quick 3), FILES (100000; --quick 2000), COPY_MIB
# (256; --quick 8), DOS_BUILD (build-dos beside BUILD_DIR: the DOS build
# whose TAVIKO.EXE is sized, when it is there), TMPDIR (where the scratch directories go; 100,000 files
# and twice COPY_MIB must fit there).
#
# The groups of rows (BENCH_GROUPS, all by default): base (the rows above
# the others), lower (lower-case names among LOWER_SIZES files, 1000 10000
# 100000 1000000, --quick 1000 10000, on the disk and on tmpfs), floor (the
# floor program on both), star (a `*` slot whose interpreter replaces the
# files). The directories on tmpfs go under TMPFS_DIR (/dev/shm). Large
# directories take long to fill: BENCH_CACHE (on the disk) and TMPFS_CACHE
# (on tmpfs) keep them for later runs; give them names of capitals, 8.3
# (/var/tmp/TBCACHE), so that the DOS view finds them without reading
# their parents.
set -euo pipefail

quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
fi
build=$(cd "${1:-build}" && pwd)
bench_dir=$(cd "$(dirname "$0")" && pwd)
TAVIKO=$build/taviko
COMMAND=$build/taviko-command
for program in "$TAVIKO" "$COMMAND"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
if [ "$quick" = 1 ]; then
  REPS=${REPS:-3} FILES=${FILES:-10000} COPY_MIB=${COPY_MIB:-8}
  LOWER_SIZES=${LOWER_SIZES:-1000 10000}
else
  REPS=${REPS:-11} FILES=${FILES:-100000} COPY_MIB=${COPY_MIB:-256}
fi
SMALL_FILES=$((FILES / 10))

# A scratch directory with an 8.3 name of capitals, so that the DOS view
# finds it without reading its parent.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/TBXXXXXX")
WORK_NAME=$(basename "$WORK" | tr 'a-z' 'A-Z')
mv "$WORK" "$(dirname "$WORK")/$WORK_NAME"
WORK="$(dirname "$WORK")/$WORK_NAME"
trap 'rm -rf "$WORK"' EXIT

EXTENSIONS="ans asc txt gif htm"

# fill DIR COUNT PREFIX: COUNT empty files PREFIX1.dat ... in DIR.
fill() {
  [ "$2" -gt 0 ] || return 0
  (cd "$1" && seq -f "$3%g.dat" 1 "$2" | xargs touch)
}

# rotation_area DIR: five slots of three variants each (lower-case host
# names, as files copied from elsewhere have), the live files, the
# configuration and the script a user would run instead.
rotation_area() {
  local dir=$1 ext n
  mkdir -p "$dir"
  for ext in $EXTENSIONS; do
    for n in 1 2 3; do head -c 4096 /dev/urandom >"$dir/welcome$n.$ext"; done
    cp "$dir/welcome1.$ext" "$dir/welcome.$ext"
  done
  printf '%s\r\n' TAVIKO 0 WELCOME ANS 3 ASC 3 TXT 3 GIF 3 HTM 3 >"$dir/TAVIKO.CFG"
  cat >"$dir/rotate.sh" <<'EOF'
for ext in ans asc txt gif htm; do
  rm -f welcome.$ext
  n=$(shuf -i 1-3 -n 1)
  cp welcome$n.$ext welcome.$ext
done
EOF
}

# live_files DIR COUNT: the live files WELCOME.1 ... WELCOME.COUNT.
live_files() {
  (cd "$1" && seq -f "WELCOME.%g" 1 "$2" | xargs touch)
}

echo "setting up in $WORK ($FILES files) ..." >&2
BENCH_GROUPS=${BENCH_GROUPS:-base lower floor star}
wants() { [[ " $BENCH_GROUPS " == *" $1 "* ]]; }
if wants base; then
rotation_area "$WORK/SMALL"
rotation_area "$WORK/BIG" && fill "$WORK/BIG" "$FILES" file
mkdir -p "$WORK/PARENT" && fill "$WORK/PARENT" "$FILES" file && rotation_area "$WORK/PARENT/AREA"
mkdir -p "$WORK/NA"
printf '%s\r\n' TAVIKO 0 WELCOME N/A 3 n/a 3 N/A 3 N/a 3 N/A 3 >"$WORK/NA/TAVIKO.CFG"
for size in "$SMALL_FILES" "$FILES"; do
  mkdir -p "$WORK/DEL$size"
  fill "$WORK/DEL$size" $((size - 500)) file
  printf '%s\r\n' TAVIKO 0 WELCOME '*' 1 N/A 0 N/A 0 N/A 0 N/A 0 >"$WORK/DEL$size/TAVIKO.CFG"
done
# A base path through an alias: SCREEN~1 is "screen saver area", beside
# FILES names that share its first letters (screenshot1.dat, ...).
mkdir -p "$WORK/ALIAS" && fill "$WORK/ALIAS" "$FILES" screenshot
rotation_area "$WORK/ALIAS/screen saver area"
printf '%s\r\n' TAVIKO 0 'SCREEN~1\WELCOME' ANS 3 ASC 3 TXT 3 GIF 3 HTM 3 >"$WORK/ALIAS/TAVIKO.CFG"
mkdir -p "$WORK/COPY"
head -c $((COPY_MIB * 1024 * 1024)) /dev/urandom >"$WORK/COPY/SOURCE.BIN"
fi
# The floor: the same durable work with nothing else (bench/floor.cpp), and
# the smallest static program, beside which taviko-command's size is given.
${CXX:-c++} -O2 -static -o "$WORK/floor" "$bench_dir/floor.cpp"
echo 'int main(void) { return 0; }' >"$WORK/empty.c"
${CC:-cc} -O2 -static -o "$WORK/empty" "$WORK/empty.c" && strip "$WORK/empty"
strip -o "$WORK/taviko-command.stripped" "$COMMAND"
sync

# The commands timed, each run in its directory with no terminal.
run_taviko() { COMSPEC=$COMMAND "$TAVIKO" </dev/null >/dev/null 2>&1; }
run_taviko_deleting() { COMSPEC=/bin/true "$TAVIKO" </dev/null >/dev/null 2>&1; }
run_script() { sh rotate.sh </dev/null >/dev/null 2>&1; }
run_floor() { "$WORK/floor" $EXTENSIONS </dev/null >/dev/null 2>&1; }
run_alias_script() { (cd "screen saver area" && sh rotate.sh) </dev/null >/dev/null 2>&1; }
# On a pseudo-terminal that never answers the cursor query (script passes
# the question on to /dev/null), and the same with the output redirected.
run_taviko_silent_terminal() {
  script -qfec "env COMSPEC='$COMMAND' '$TAVIKO'" /dev/null </dev/null >/dev/null 2>&1
}
run_taviko_redirected_in_script() {
  script -qfec "env COMSPEC='$COMMAND' '$TAVIKO' >/dev/null" /dev/null </dev/null >/dev/null 2>&1
}
run_true() { /bin/true </dev/null >/dev/null 2>&1; }
run_find_delete() { find . -maxdepth 1 -name "WELCOME.*" -delete </dev/null >/dev/null 2>&1; }
run_command_copy() { "$COMMAND" /C "COPY SOURCE.BIN TARGET.BIN" </dev/null >/dev/null 2>&1; }
run_cp_sync() { cp SOURCE.BIN target2.bin && sync target2.bin </dev/null >/dev/null 2>&1; }
prepare_none() { :; }
prepare_live() { live_files . 500; }
prepare_copy() { rm -f TARGET.BIN target2.bin; }

# time_once DIR PREPARE COMMAND: the microseconds COMMAND takes.
time_once() {
  local start end
  (
    cd "$1"
    "$2"
    start=$EPOCHREALTIME
    "$3"
    end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./})))
  )
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ms() { awk -v us="$1" 'BEGIN { printf "%.2f ms", us / 1000 }'; }

# argv_of COMMAND: the program and arguments that COMMAND runs, in ARGV.
argv_of() {
  case $1 in
    run_taviko) ARGV=(env "COMSPEC=$COMMAND" "$TAVIKO") ;;
    run_taviko_deleting) ARGV=(env COMSPEC=/bin/true "$TAVIKO") ;;
    run_command_copy) ARGV=("$COMMAND" /C "COPY SOURCE.BIN TARGET.BIN") ;;
    run_taviko_replacing) ARGV=(env "COMSPEC=$WORK/replace.sh" "$TAVIKO") ;;
    *) ARGV=() ;;
  esac
}

# strace_counts DIR PREPARE COMMAND: "directory reads / stat calls" of one
# run of ours, its interpreters included.
strace_counts() {
  command -v strace >/dev/null || { echo "(no strace)"; return; }
  argv_of "$3"
  [ "${#ARGV[@]}" -gt 0 ] || { echo; return; }
  local log=$WORK/strace.log
  (
    cd "$1"
    "$2"
    strace -f -qq -o "$log" -e trace=getdents64,newfstatat,statx,stat,lstat \
      "${ARGV[@]}" </dev/null >/dev/null 2>&1
  ) || true
  # A read of a directory ends with a getdents64 that returns 0.
  local reads stats
  reads=$(grep -c 'getdents64(.*= 0$' "$log" || true)
  stats=$(grep -cE '(newfstatat|statx|stat|lstat)\(' "$log" || true)
  echo "$reads / $stats"
}

rows=()
# compare FIGURE DIR PREPARE OURS PEER PEER_NAME GOAL
compare() {
  local figure=$1 dir=$2 prepare=$3 ours=$4 peer=$5 peer_name=$6 goal=$7
  local ours_times=() peer_times=() i
  (cd "$dir" && "$prepare" && "$ours" && "$prepare" && "$peer") || true  # warm up
  for ((i = 0; i < REPS; ++i)); do
    ours_times+=("$(time_once "$dir" "$prepare" "$ours")")
    peer_times+=("$(time_once "$dir" "$prepare" "$peer")")
  done
  local a b ratio counts
  a=$(printf '%s\n' "${ours_times[@]}" | median)
  b=$(printf '%s\n' "${peer_times[@]}" | median)
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
  # The spread: the quartiles of the ratios of the pairs, run after run.
  ratio="$ratio ($(for ((i = 0; i < REPS; ++i)); do
    awk -v a="${ours_times[i]}" -v b="${peer_times[i]}" 'BEGIN { printf "%.4f\n", a / b }'
  done | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'))"
  counts=$(strace_counts "$dir" "$prepare" "$ours")
  rows+=("| $figure | $(ms "$a") | $peer_name $(ms "$b") | $ratio | $goal | $counts |")
  echo "$a" >"$WORK/last-us"
  echo "done: $figure" >&2
}

# ---- Lower-case names in large directories, the floor, a `*` slot whose
# interpreter replaces the files: each group a function of its own.

# cached_area DIR COUNT: a rotation area (rotation_area) beside COUNT files
# in DIR, made once: a directory that says it was filled is used as it is.
cached_area() {
  local dir=$1 count=$2
  [ -f "$dir/.filled-$count" ] && return 0
  echo "filling $dir with $count files ..." >&2
  rm -rf "$dir"
  rotation_area "$dir" && fill "$dir" "$count" file && touch "$dir/.filled-$count"
}

# place_dir PLACE: where the directories of a place go (disk: BENCH_CACHE,
# else the scratch directory; tmpfs: TMPFS_CACHE, else a scratch directory
# under TMPFS_DIR), named in capitals so that the DOS view finds them
# without reading their parents.
place_dir() {
  if [ "$1" = disk ]; then
    echo "${BENCH_CACHE:-$WORK/DISK}"
  else
    echo "${TMPFS_CACHE:-$TMPFS_WORK}"
  fi
}

TMPFS_DIR=${TMPFS_DIR:-/dev/shm}
TMPFS_WORK=""
if [ -z "${TMPFS_CACHE:-}" ] && [ -d "$TMPFS_DIR" ]; then
  TMPFS_WORK=$(mktemp -d "$TMPFS_DIR/TBXXXXXX")
  TMPFS_NAME=$(basename "$TMPFS_WORK" | tr 'a-z' 'A-Z')
  mv "$TMPFS_WORK" "$TMPFS_DIR/$TMPFS_NAME" && TMPFS_WORK=$TMPFS_DIR/$TMPFS_NAME
  trap 'rm -rf "$WORK" "$TMPFS_WORK"' EXIT
fi

# The 5-slot run where variants are named as Linux users name them
# (welcome1.ans: lower case), among 1,000 to 1,000,000 other files
# (LOWER_SIZES), on the disk and on tmpfs, beside the script.
lower_case_rows() {
  local place size dir
  for place in disk tmpfs; do
    for size in ${LOWER_SIZES:-1000 10000 100000 1000000}; do
      dir=$(place_dir "$place")/L$size
      mkdir -p "$(dirname "$dir")"
      cached_area "$dir" "$size"
      compare "5-slot run, lower-case names among $size files, $place" "$dir" prepare_none \
        run_taviko run_script script "<= 0.6"
    done
  done
}

# The floor program beside the 5-slot run in a small directory and among
# 1,000 files, on the disk and on tmpfs.
floor_rows() {
  local place dir goal
  for place in disk tmpfs; do
    dir=$(place_dir "$place")
    mkdir -p "$dir"
    cached_area "$dir/F0" 0
    cached_area "$dir/L1000" 1000
    goal="<= 1.15"
    [ "$place" = tmpfs ] && goal="<= 1.35"
    compare "5-slot run, small directory, beside the floor program, $place" "$dir/F0" \
      prepare_none run_taviko run_floor floor "$goal"
    compare "5-slot run among 1000 files beside the floor program, $place" "$dir/L1000" \
      prepare_none run_taviko run_floor floor "<= 1.2"
  done
  compare "5-slot run, small directory, disk, beside the script" "$(place_dir disk)/F0" \
    prepare_none run_taviko run_script script "<= 0.4"
}

# A `*` slot deleting 500 live files among 1,000 and 10,000 whose
# interpreter replaces them (replace.sh makes the 500 names again), so that
# the kept files are removed rather than put back; find -delete is followed
# by the same interpreter.
run_taviko_replacing() { COMSPEC=$WORK/replace.sh "$TAVIKO" </dev/null >/dev/null 2>&1; }
run_find_delete_replacing() { run_find_delete && "$WORK/replace.sh" </dev/null >/dev/null 2>&1; }
replacing_star_rows() {
  local size dir
  printf '%s\n' '#!/bin/sh' 'seq -f "WELCOME.%g" 1 500 | xargs touch' >"$WORK/replace.sh"
  chmod +x "$WORK/replace.sh"
  for size in 1000 10000; do
    dir=$WORK/STAR$size
    mkdir -p "$dir"
    fill "$dir" $((size - 500)) file
    printf '%s\r\n' TAVIKO 0 WELCOME '*' 1 N/A 0 N/A 0 N/A 0 N/A 0 >"$dir/TAVIKO.CFG"
    compare "\`*\` extension deleting 500 live files among $size, replaced by the interpreter" \
      "$dir" prepare_live run_taviko_replacing run_find_delete_replacing \
      "find -delete + the same" "<= 1.5"
  done
}

if wants base; then
compare "5-slot run, small directory" "$WORK/SMALL" prepare_none run_taviko run_script script "<= 0.4"
compare "5-slot run, small directory, beside the floor program" "$WORK/SMALL" prepare_none \
  run_taviko run_floor floor "<= 1.15"
compare "5-slot run in a directory of $FILES files" "$WORK/BIG" prepare_none run_taviko run_script \
  script "<= 2"
compare "5-slot run in a small directory under a parent of $FILES files" "$WORK/PARENT/AREA" \
  prepare_none run_taviko run_script script "<= 2"
compare "5-slot run, base path SCREEN~1\\WELCOME among $FILES names sharing its prefix" \
  "$WORK/ALIAS" prepare_none run_taviko run_alias_script script "<= 2"
compare "5-slot run on a terminal that never answers" "$WORK/SMALL" prepare_none \
  run_taviko_silent_terminal run_taviko_redirected_in_script "redirected" "<= 1.3, <= 600 ms"
compare "all five slots N/A" "$WORK/NA" prepare_none run_taviko run_true /bin/true "<= 2"
compare "\`*\` extension deleting 500 live files among $SMALL_FILES" "$WORK/DEL$SMALL_FILES" \
  prepare_live run_taviko_deleting run_find_delete "find -delete" "<= 1.5"
small_us=$(cat "$WORK/last-us")
compare "\`*\` extension deleting 500 live files among $FILES" "$WORK/DEL$FILES" prepare_live \
  run_taviko_deleting run_find_delete "find -delete" "<= 1.5"
large_us=$(cat "$WORK/last-us")
compare "taviko-command copying $COPY_MIB MiB" "$WORK/COPY" prepare_copy run_command_copy \
  run_cp_sync "cp + sync" "<= 1.05"
fi
wants lower && lower_case_rows
wants floor && floor_rows
wants star && replacing_star_rows

if wants base; then
rss_taviko() {  # taviko itself; its interpreters are measured apart
  (
    cd "$WORK/BIG"
    COMSPEC=/bin/true /usr/bin/time -f '%M' -o "$WORK/rss" "$TAVIKO" </dev/null >/dev/null 2>&1
  ) || true
  cat "$WORK/rss"
}
rss_deleting() {  # taviko deleting 500 files by `*` among FILES
  (
    cd "$WORK/DEL$FILES"
    live_files . 500
    COMSPEC=/bin/true /usr/bin/time -f '%M' -o "$WORK/rss" "$TAVIKO" </dev/null >/dev/null 2>&1
  ) || true
  cat "$WORK/rss"
}
rss_command() {
  (
    cd "$WORK/BIG"
    /usr/bin/time -f '%M' -o "$WORK/rss" "$COMMAND" /C "COPY WELCOME2.ANS WELCOME.ANS" >/dev/null
  ) || true
  cat "$WORK/rss"
}
rss_alias() {  # PROGRAM: taviko or taviko-command, on the base path through the alias
  (
    cd "$WORK/ALIAS"
    if [ "$1" = taviko ]; then
      COMSPEC=/bin/true /usr/bin/time -f '%M' -o "$WORK/rss" "$TAVIKO" </dev/null >/dev/null 2>&1
    else
      /usr/bin/time -f '%M' -o "$WORK/rss" "$COMMAND" /C 'COPY SCREEN~1\WELCOME2.ANS SCREEN~1\WELCOME.ANS' \
        </dev/null >/dev/null 2>&1
    fi
  ) || true
  cat "$WORK/rss"
}
kib() { awk -v b="$1" 'BEGIN { printf "%.0f KB", b / 1024 }'; }
command_bytes=$(stat -c %s "$WORK/taviko-command.stripped")
empty_bytes=$(stat -c %s "$WORK/empty")
rows+=("| taviko-command static binary, stripped | $(kib "$command_bytes") | empty static C program $(kib "$empty_bytes") | $(awk -v a="$command_bytes" -v b="$empty_bytes" 'BEGIN { printf "%.2f", a / b }') | | |")
DOS_BUILD=${DOS_BUILD:-$(dirname "$build")/build-dos}
if [ -f "$DOS_BUILD/TAVIKO.EXE" ]; then
  exe_bytes=$(stat -c %s "$DOS_BUILD/TAVIKO.EXE")
  rows+=("| TAVIKO.EXE on disk | $(kib "$exe_bytes") | the goal, 128 KB | $(awk -v a="$exe_bytes" 'BEGIN { printf "%.2f", a / 131072 }') | <= 1.00 | |")
fi
if [ -x /usr/bin/time ]; then
  rows+=("| peak resident memory of the run through SCREEN~1 among $FILES names: taviko | $(awk -v k="$(rss_alias taviko)" 'BEGIN { printf "%.1f MiB", k / 1024 }') | | | <= 4 MiB | |")
  rows+=("| peak resident memory of the run through SCREEN~1 among $FILES names: taviko-command | $(awk -v k="$(rss_alias command)" 'BEGIN { printf "%.1f MiB", k / 1024 }') | | | <= 4 MiB | |")
  rows+=("| peak resident memory of a run among $FILES files: taviko | $(awk -v k="$(rss_taviko)" 'BEGIN { printf "%.1f MiB", k / 1024 }') | | | <= 4 MiB | |")
  rows+=("| peak resident memory of the \`*\` deletion among $FILES files: taviko | $(awk -v k="$(rss_deleting)" 'BEGIN { printf "%.1f MiB", k / 1024 }') | | | <= 4 MiB | |")
  rows+=("| peak resident memory of a run among $FILES files: taviko-command | $(awk -v k="$(rss_command)" 'BEGIN { printf "%.1f MiB", k / 1024 }') | | | <= 4 MiB | |")
fi

# The time a 5-slot run spends in fsync, which the script does not do: the
# copies are flushed to the disk (file and directory) before they count.
fi

fsync_ms=""
if wants base && command -v strace >/dev/null; then
  (
    cd "$WORK/SMALL"
    strace -f -qq -T -e trace=fsync,fdatasync -o "$WORK/fsync.log" env "COMSPEC=$COMMAND" "$TAVIKO" \
      </dev/null >/dev/null 2>&1
  ) || true
  fsync_ms=$(grep -o '<[0-9.]*>$' "$WORK/fsync.log" | tr -d '<>' |
    awk '{ s += $1 } END { printf "%.1f ms in %d calls", s * 1000, NR }')
fi

echo
if wants base; then
  echo "Medians of $REPS runs each, $(date -u +%Y-%m-%d), $(nproc) cores; \`*\` deletion among $FILES" \
    "takes $(awk -v a="$large_us" -v b="$small_us" 'BEGIN { printf "%.1f", a / b }')x the time among $SMALL_FILES."
else
  echo "Medians of $REPS runs each, $(date -u +%Y-%m-%d), $(nproc) cores."
fi
echo
echo "| figure | taviko | peer | ratio (quartiles of the pairs) | goal | directory reads / stat calls per run |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
if [ -n "$fsync_ms" ]; then
  echo
  echo "fsync in one 5-slot run in the small directory (strace -T): $fsync_ms."
fi
if [ -f "${DOS_BUILD:-}/taviko.elf.map" ]; then
  echo
  echo "Where the bytes of TAVIKO.EXE go (bench/dos_size.sh; times in DOSBox: bench/dos_speed.sh):"
  echo
  "$bench_dir/dos_size.sh" "$DOS_BUILD" | sed 's/^/    /'
fi
