#!/usr/bin/env bash
# Nodes rotating one directory over sshfs (two mounts of a local sshd's
# directory, each with its own caches, locks that stay within one mount):
# concurrent runs killed at random lose no live file, tear none, say
# nothing false and leave nothing behind once the next run has settled.
# Changes the machine: as root, starts file servers of its own on loopback
# addresses and mounts FUSE file systems in the scratch directory (and
# fusectl, where a hung mount must be ended), all stopped and unmounted at
# exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shared_mounts.sh"

sshfs_share 3
NODE_DIRS=("${NODE_DIRS[@]:0:2}")
shared_kill_rounds "${TAVIKO_SHARED_RUNS:-60}"

# A run and taviko-check say once that locks here stay within the mount.
node_run 1 || fail "a run did not end with status 0"
check_eq "the note on locks in a run" 1 "$(grep -c 'C:\\ is on sshfs, whose locks do not reach' "$WORK/node-1.err")"
(cd "${NODE_DIRS[1]}" && TAVIKO_DRIVES="C=${NODE_DIRS[1]}" "$TAVIKO_CHECK") >"$WORK/check.out" || true
check_eq "the note on locks in taviko-check" 1 "$(grep -c '^Note: C:\\ is on sshfs' "$WORK/check.out")"

# A mount whose server is gone (its sshfs killed) is told as such, not as
# a missing drive or file: once what the kernel cached of it has expired,
# for the current directory; at once, for the file read in it.
third=$WORK/m3
mkdir -p "$SHARE_DIR/sub"
sshfs_pid=$(pgrep -f -- "$third\$" | head -n 1)
(cd "$third/sub" && kill -9 "$sshfs_pid" && sleep 2 &&
  TAVIKO_DRIVES="C=$WORK" "$TAVIKO_CHECK" >"$WORK/gone-check.out" 2>&1;
  TAVIKO_DRIVES="C=$WORK" exec "$TAVIKO") </dev/null >"$WORK/gone.out" 2>"$WORK/gone.err" || true
check_eq "a run in a mount whose server is gone" \
  "taviko: TAVIKO.CFG cannot be read: the current directory cannot be had: the file server cannot be reached (not connected: a network file system lost its server or its quorum)" \
  "$(cat "$WORK/gone.err")"
check_eq "taviko-check in that mount" 1 \
  "$(grep -c 'fails: the current directory cannot be had: the file server cannot be reached' \
    "$WORK/gone-check.out")"
finish
