#!/usr/bin/env bash
# Two nodes rotate one directory over sshfs, where a lock holds only within
# its own mount and each mount has its own cached view of names. Node A has
# put two new live files in place and is slow with its third copy; node B
# starts in the middle, moves A's new files aside, and is killed during its
# first copy. Afterwards every live name holds a whole variant or its file
# is kept where the next run finds it, neither node said anything false,
# and the next run fills every name and leaves nothing kept behind.
# Changes the machine: as root, starts file servers of its own on loopback
# addresses and mounts FUSE file systems in the scratch directory (and
# fusectl, where a hung mount must be ended), all stopped and unmounted at
# exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/shared_mounts.sh"

sshfs_share 2

write_config "$SHARE_DIR/TAVIKO.CFG" WELCOME ANS 2 ASC 2 TXT 2 N/A 0 N/A 0
for ext in ans asc txt; do
  printf 'old %s\r\n' "$ext" >"$SHARE_DIR/welcome.$ext"
  for n in 1 2; do random_bytes $((20000 * n + 11)) "welcome$n.$ext" >"$SHARE_DIR/welcome$n.$ext"; done
done
# Each node has looked at the directory before, as nodes that rotate it all
# day have.
ls -la "${NODE_DIRS[0]}" "${NODE_DIRS[1]}" >/dev/null

# whole EXT: whether the file at PATH is byte for byte a variant of EXT.
whole() {
  local n
  for n in 1 2; do cmp -s "$1" "$SHARE_DIR/welcome$n.$2" && return 0; done
  [ "$(cat "$1" 2>/dev/null)" = "$(printf 'old %s\r\n' "$2")" ]
}

# Node A's interpreter copies with taviko-command, but waits before the TXT
# copy until node B has run (at most 30 s).
cat >"$WORK/slow.sh" <<EOF
#!/bin/sh
case "\$*" in
  *TXT*) : >"$WORK/a-waits"
         i=0; while [ ! -e "$WORK/b-done" ] && [ \$i -lt 300 ]; do sleep 0.1; i=\$((i + 1)); done ;;
esac
exec "$TAVIKO_COMMAND" "\$@"
EOF
# Node B's interpreter kills its run at the first copy.
printf '#!/bin/sh\nkill -9 $PPID\n' >"$WORK/killer.sh"
chmod +x "$WORK/slow.sh" "$WORK/killer.sh"

COMSPEC="$WORK/slow.sh" node_run 1 &
node_a=$!
wait_until 20 test -e "$WORK/a-waits" || fail "node A did not reach its third copy"
COMSPEC="$WORK/killer.sh" node_run 2 || true
cp "$WORK/node-2.err" "$WORK/b.err"
: >"$WORK/b-done"
wait "$node_a" || fail "node A did not end with status 0"
cp "$WORK/node-1.err" "$WORK/a.err"

check_eq "node A's copies that failed" "" \
  "$(LC_ALL=C grep -aoE 'Write error[^\r]*|0 file\(s\) copied' "$WORK/node-1.out" || true)"
# A's copies worked: a line that says otherwise, or that a file it kept
# cannot be put back, is false.
check_eq "node A's false lines" "" \
  "$(grep -E 'replacement failed|cannot be put back' "$WORK/a.err" || true)"

# Each live name holds a whole file, or a kept file holds one for it.
for ext in ans asc txt; do
  found=no
  whole "$SHARE_DIR/welcome.$ext" "$ext" && found=yes
  for kept in "$SHARE_DIR"/.taviko-kept-*; do
    [ -e "$kept" ] || continue
    case "${kept,,}" in *"welcome.$ext"*) whole "$kept" "$ext" && found=yes ;; esac
  done
  check_eq "welcome.$ext is there or kept" yes "$found"
done

# The next run, on node A, fills every name and leaves nothing kept.
node_run 1 || fail "the next run did not end with status 0"
for ext in ans asc txt; do
  whole "$SHARE_DIR/welcome.$ext" "$ext" && pass || fail "welcome.$ext missing after the next run"
done
check_eq "left over after the next run" "" \
  "$(cd "$SHARE_DIR" && ls -A | grep '^\.taviko' || true)"
check_eq "the next run's false lines" "" \
  "$(grep -E 'replacement failed|cannot be put back|not replaced' "$WORK/node-1.err" || true)"
for what in a.err b.err node-1.err; do
  [ -s "$WORK/$what" ] && sed "s/^/$what: /" "$WORK/$what" >&2
done
finish
