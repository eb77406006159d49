#!/usr/bin/env bash
# Two nodes rotate one directory shared by Samba and mounted twice with
# smbnetfs. The server refuses to rename or remove a file that a client
# holds open, and the client makes a rename onto an existing name a removal
# and a rename: runs that move files only once they are closed lose no live
# file there and leave no temporary or kept file behind.
# Changes the machine: as root, starts file servers of its own on loopback
# addresses and mounts FUSE file systems in the scratch directory (and
# fusectl, where a hung mount must be ended), all stopped and unmounted at
# exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shared_mounts.sh"

smb_share 2

write_config "$SHARE_DIR/TAVIKO.CFG" WELCOME ANS 2 TXT 3 N/A 0 N/A 0 N/A 0
for ext in ans txt; do
  printf 'old %s\r\n' "$ext" >"$SHARE_DIR/welcome.$ext"
  for n in 1 2 3; do random_bytes $((30000 * n + 5)) "welcome$n.$ext" >"$SHARE_DIR/welcome$n.$ext"; done
done

# whole EXT COUNT: whether the live file of EXT is one of its COUNT variants.
whole() {
  local n
  for n in $(seq 1 "$2"); do cmp -s "$SHARE_DIR/welcome.$1" "$SHARE_DIR/welcome$n.$1" && return 0; done
  return 1
}

for round in 1 2 3 4 5 6; do
  node=$((round % 2 + 1))
  node_run "$node" || fail "round $round: the run did not end with status 0"
  check_eq "round $round: copies that failed" "" \
    "$(LC_ALL=C grep -aoE 'Write error[^\r]*|0 file\(s\) copied' "$WORK/node-$node.out" || true)"
  check_eq "round $round: lines on standard error but the note on locks" "" \
    "$(grep -v 'locks' "$WORK/node-$node.err" || true)"
  check_eq "round $round: the note on locks" 1 "$(grep -c 'is on smbnetfs, whose locks' "$WORK/node-$node.err")"
  whole ans 2 && pass || fail "round $round: WELCOME.ANS lost or torn"
  whole txt 3 && pass || fail "round $round: WELCOME.TXT lost or torn"
  check_eq "round $round: left over" "" "$(cd "$SHARE_DIR" && ls -A | grep '^\.taviko' || true)"
done
# The other node reads what the last run put in place.
other=${NODE_DIRS[0]}
cmp -s "$SHARE_DIR/welcome.ans" "$other/welcome.ans" && pass ||
  fail "node 1 reads another WELCOME.ANS than the server holds"
finish
