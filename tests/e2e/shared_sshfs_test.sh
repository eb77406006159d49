#!/usr/bin/env bash
# Nodes rotating one directory over sshfs (two mounts of a local sshd's
# directory, each with its own caches, locks that stay within one mount):
# concurrent runs killed at random lose no live file, tear none, say
# nothing false and leave nothing behind once the next run has settled.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shared_mounts.sh"

sshfs_share 2
shared_kill_rounds "${TAVIKO_SHARED_RUNS:-60}"
finish
