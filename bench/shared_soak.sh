#!/usr/bin/env bash
# Soak of one directory shared by several nodes, not part of the tests: on
# GlusterFS, sshfs and smbnetfs (the setups of tests/e2e/shared_mounts.sh,
# all on this machine), many rounds of concurrent runs on two mounts, a
# third of them killed at random moments, while a reader on each mount
# reads WELCOME.ANS all the time; the same for the plain script a user
# would run instead (rm -f; cp). Prints one table row per file system and
# program:
#
#   runs, killed: runs started and runs killed
#   lost:         live names found empty after a round (for a round with
#                 kills: after the next run, which fills what a kill left)
#   torn:         live files found there but not byte for byte a variant
#   left over:    .taviko-* files still there after the rounds and one more
#                 run on each node
#   stderr:       lines on standard error of the runs not killed, but the
#                 note on locks
#   false:        those of them that cannot be true (a replacement said to
#                 have failed by a run whose copies all worked)
#   kept for now: lines that say a kept file cannot be put back yet (a
#                 doubt the run owns up to; "left over" shows whether a
#                 later run settled it)
#   hung:         runs that did not end within two minutes (the mounts
#                 are aborted and the rounds of that program stop there)
#   reads, torn reads, missing reads: what the readers saw
#
#   bench/shared_soak.sh BUILD_DIR [RUNS [FILE_SYSTEM...]]
#
# RUNS is the number of runs per file system and program (default 2000);
# FILE_SYSTEM is gluster, sshfs or smb (default all three), or
# gluster-faults (replica 2) and arbiter-faults (replica 3, arbiter 1): a
# brick killed (kill -9) every tenth round and started again two rounds
# later (gluster volume start force). SOAK_AT_ONCE
# runs start together on each mount (default 5); SOAK_SEED replays a seed;
# SOAK_LINES names a file that gets every line the runs said; SOAK_PROGRAMS
# picks the programs (default "taviko script"). The mount options of
# tests/e2e/shared_mounts.sh apply: SSHFS_OPTIONS=cache=no,
# GLUSTER_VOLUME_SETS="performance.stat-prefetch=off
# performance.readdir-ahead=off" for the caches the docs advise off.
# Runs as root (FUSE mounts, the daemons).
set -euo pipefail
build=$(cd "${1:?usage: bench/shared_soak.sh BUILD_DIR [RUNS [FILE_SYSTEM...]]}" && pwd)
runs=${2:-2000}
shift $(($# >= 2 ? 2 : $#))
kinds=("$@")
[ "${#kinds[@]}" -gt 0 ] || kinds=(gluster sshfs smb)
export TAVIKO=$build/taviko TAVIKO_COMMAND=$build/taviko-command
export TAVIKO_SOURCE_DIR
TAVIKO_SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
source "$TAVIKO_SOURCE_DIR/tests/e2e/lib.sh"

at_once=${SOAK_AT_ONCE:-5}
seed=${SOAK_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "seed: $seed (SOAK_SEED=$seed replays it)"
RANDOM=$seed

# The plain script: for each slot, one variant at random over the live name.
cat >"$WORK/plain.sh" <<'EOF'
#!/bin/sh
cd "$1" || exit 1
n=$(shuf -i 1-3 -n 1); rm -f WELCOME.ANS; cp "WELCOME$n.ANS" WELCOME.ANS
n=$(shuf -i 1-2 -n 1); rm -f WELCOME.TXT; cp "WELCOME$n.TXT" WELCOME.TXT
EOF
chmod +x "$WORK/plain.sh"

# fill DIR: the configuration and the variants, server side.
fill() {
  local dir=$1 ext n
  mkdir -p "$dir"
  write_config "$dir/TAVIKO.CFG" WELCOME ANS 3 TXT 2 N/A 0 N/A 0 N/A 0
  for ext in ANS TXT; do
    for n in 1 2 3; do head -c $((40000 * n + RANDOM)) /dev/urandom >"$dir/WELCOME$n.$ext"; done
    cp "$dir/WELCOME1.$ext" "$dir/WELCOME.$ext"
  done
  (cd "$dir" && md5sum WELCOME[123].ANS | cut -d' ' -f1) >"$dir.ans.md5"
}

# whole DIR EXT COUNT: 0 whole, 1 missing, 2 torn.
whole() {
  local n
  [ -e "$1/WELCOME.$2" ] || return 1
  for n in $(seq 1 "$3"); do cmp -s "$1/WELCOME.$2" "$1/WELCOME$n.$2" && return 0; done
  return 2
}

# reader DIR MD5S OUT: reads DIR/WELCOME.ANS until $WORK/stop-readers
# exists; writes "reads torn missing" to OUT.
reader() {
  local dir=$1 sums=$2 out=$3 reads=0 torn=0 missing=0 sum
  while [ ! -e "$WORK/stop-readers" ]; do
    if sum=$(md5sum 2>/dev/null <"$dir/WELCOME.ANS"); then
      grep -qx "${sum%% *}" "$sums" || torn=$((torn + 1))
    else
      missing=$((missing + 1))
    fi
    reads=$((reads + 1))
  done
  echo "$reads $torn $missing" >"$out"
}

# start NODE_DIR PROGRAM TAG: one run in a session of its own.
start() {
  local dir=$1 program=$2 tag=$3
  if [ "$program" = taviko ]; then
    (cd "$dir" && exec setsid env TAVIKO_DRIVES="C=$dir" COMSPEC="$TAVIKO_COMMAND" "$TAVIKO") \
      </dev/null >"$WORK/run-$tag.out" 2>"$WORK/run-$tag.err" &
  else
    setsid "$WORK/plain.sh" "$dir" </dev/null >"$WORK/run-$tag.out" 2>"$WORK/run-$tag.err" &
  fi
  STARTED=$!
}

# false_lines TAG: a replacement said to have failed by a run whose copies
# all worked.
false_lines() {
  LC_ALL=C grep -aqE 'Write error|0 file\(s\) copied|not found|denied' "$WORK/run-$1.out" ||
    grep -E 'replacement failed' "$WORK/run-$1.err" || true
}

# stop_readers: ends the readers (a reader stuck in a hung mount is let go
# when the mounts are aborted).
stop_readers() {
  : >"$WORK/stop-readers"
  local pid
  for pid in "$@"; do
    wait_runs 30 "$pid" 2>/dev/null || true
  done
}

# soak KIND PROGRAM: the rounds of one program on one file system's mounts.
soak() {
  local kind=$1 program=$2 sub=$2 faults=
  [[ $kind == *-faults ]] && faults=yes
  local server="$SHARE_DIR/$sub"
  fill "$server"
  local -a nodes=("${NODE_DIRS[0]}/$sub" "${NODE_DIRS[1]}/$sub")
  rm -f "$WORK/stop-readers"
  local -a readers=()
  local i
  for i in 0 1; do
    reader "${nodes[$i]}" "$server.ans.md5" "$WORK/reads-$i" &
    readers+=($!)
  done
  local started=0 killed=0 lost=0 torn=0 lines=0 falses=0 doubts=0 round=0 hung=0
  while [ "$started" -lt "$runs" ]; do
    round=$((round + 1))
    local -a pids=() tags=()
    local n kills=0 node
    for node in 0 1; do
      for ((n = 0; n < at_once; n++)); do
        start "${nodes[$node]}" "$program" "$round-$node-$n"
        pids+=("$STARTED")
        tags+=("$round-$node-$n")
        started=$((started + 1))
      done
    done
    for i in "${!pids[@]}"; do
      if [ $((RANDOM % 3)) -eq 0 ]; then
        sleep "0.$(printf '%03d' $((RANDOM % 300)))"
        kill -9 -- "-${pids[$i]}" 2>/dev/null || kill -9 "${pids[$i]}" 2>/dev/null || true
        tags[$i]=killed
        kills=$((kills + 1))
      fi
    done
    if ! wait_runs 120 "${pids[@]}"; then
      echo "$kind, $program, round $round: a run hangs in the file system; the mounts are aborted" >&2
      hung=$((hung + 1))
      for i in "${!NODE_DIRS[@]}"; do fuse_abort "$WORK/m$((i + 1))"; done
      break
    fi
    killed=$((killed + kills))
    for i in "${!pids[@]}"; do
      [ "${tags[$i]}" = killed ] && continue
      lines=$((lines + $(grep -vc 'whose locks do not reach' "$WORK/run-${tags[$i]}.err" || true)))
      doubts=$((doubts + $(grep -c 'cannot be put back' "$WORK/run-${tags[$i]}.err" || true)))
      local said
      said=$(false_lines "${tags[$i]}")
      if [ -n "$said" ]; then
        falses=$((falses + $(printf '%s\n' "$said" | wc -l)))
        printf '%s, %s, round %s: false: %s\n' "$kind" "$program" "$round" "$said" >&2
      fi
      # Every line said, for a look at them afterwards (SOAK_LINES names
      # the file).
      [ -n "${SOAK_LINES:-}" ] && sed "s/^/$kind $program $round: /" "$WORK/run-${tags[$i]}.err" \
        >>"$SOAK_LINES"
    done
    if [ "$kills" -gt 0 ]; then
      # What the killed runs asked of the file system lands first.
      sleep 1
      start "${nodes[0]}" "$program" "$round-settle"
      wait_runs 120 "$STARTED" || { hung=$((hung + 1)); break; }
    fi
    local spec state
    for spec in ANS:3 TXT:2; do
      state=0
      whole "$server" "${spec%:*}" "${spec#*:}" || state=$?
      [ "$state" -eq 1 ] && lost=$((lost + 1))
      [ "$state" -eq 2 ] && torn=$((torn + 1))
    done
    rm -f "$WORK"/run-"$round"-*
    if [ -n "$faults" ]; then
      case $((round % 10)) in
        0) gluster_brick_kill $((RANDOM % 2 + 1)) ;;
        2) gluster_bricks_restart ;;
      esac
    fi
  done
  [ -n "$faults" ] && gluster_bricks_restart
  # One more run on each node, a moment apart, clears what killed copies
  # left landing late.
  for i in 0 1; do
    [ "$hung" -gt 0 ] && break
    sleep 1
    start "${nodes[$i]}" "$program" "final-$i"
    wait_runs 120 "$STARTED" || hung=$((hung + 1))
  done
  stop_readers "${readers[@]}"
  local left reads=0 torn_reads=0 missing_reads=0 r t m
  left=$(cd "$server" && ls -A | grep -c '^\.taviko' || true)
  for i in 0 1; do
    [ -s "$WORK/reads-$i" ] || echo "0 0 0" >"$WORK/reads-$i"
    read -r r t m <"$WORK/reads-$i"
    reads=$((reads + r))
    torn_reads=$((torn_reads + t))
    missing_reads=$((missing_reads + m))
  done
  printf '| %s | %s | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d |\n' "$kind" \
    "$program" "$started" "$killed" "$lost" "$torn" "$left" "$lines" "$falses" "$doubts" "$hung" \
    "$reads" "$torn_reads" "$missing_reads" >>"$WORK/table"
  tail -n 1 "$WORK/table" >&2
}

source "$TAVIKO_SOURCE_DIR/tests/e2e/shared_mounts.sh"
: >"$WORK/table"
for kind in "${kinds[@]}"; do
  for program in ${SOAK_PROGRAMS:-taviko script}; do
    # Each program on a setup of its own, started afresh.
    (
      trap shared_cleanup EXIT
      trap 'exit 143' TERM
      case $kind in
        gluster-faults) gluster_share 2 ;;
        arbiter-faults) GLUSTER_ARBITER=yes gluster_share 2 ;;
        *) shared_share "$kind" 2 ;;
      esac
      soak "$kind" "$program"
    )
    rm -rf "$WORK/gluster" "$WORK/ssh" "$WORK/smb" "$WORK/server" "$WORK"/m[0-9]
  done
done
echo
echo "| file system | program | runs | killed | lost | torn | left over | stderr | false | kept for now | hung | reads | torn reads | missing reads |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
cat "$WORK/table"
