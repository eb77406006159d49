#!/usr/bin/env bash
# Nodes rotating one directory on a GlusterFS replica volume, through two
# FUSE mounts with their own caches: runs on either node see each other's
# files, and concurrent runs killed at random lose no live file, tear none,
# say nothing false and leave nothing behind once the next run has settled.
# Changes the machine: as root, starts file servers of its own on loopback
# addresses and mounts FUSE file systems in the scratch directory (and
# fusectl, where a hung mount must be ended), all stopped and unmounted at
# exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shared_mounts.sh"

gluster_share 2
shared_kill_rounds "${TAVIKO_SHARED_RUNS:-60}"

# GlusterFS takes locks to its bricks: nothing to say about them.
node_run 2 || fail "a run did not end with status 0"
check_eq "lines on standard error of a run" "" "$(cat "$WORK/node-2.err")"
if [ -s "$WORK/node-2.err" ]; then
  LC_ALL=C tr -d '\r' <"$WORK/node-2.out" | sed -n '13,$p' >&2
  ls -la "$SHARE_DIR" >&2
fi
finish
