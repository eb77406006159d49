#!/usr/bin/env bash
# What keeps a live file from being moved aside, or from being put back,
# never costs its bytes: a live file that cannot be moved aside gives its
# slot up (nothing deleted, nothing copied, one line); a name that holds a
# link, a FIFO or a directory after the copies is no replacement (the kept
# file stays, one line says what holds the name); and at any limit of open
# files that lets a run keep a file, the run puts it back.
# Changes the machine: as root, bind-mounts a file of the scratch directory
# over a live name, unmounted at exit.
source "$(dirname "$0")/lib.sh"
needs timeout coreutils

# setup DIR [BASE]: the live file welcome.ans ("old live") and one variant.
setup() {
  mkdir -p "$1"
  write_config "$1/TAVIKO.CFG" "${2:-WELCOME}" ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
  printf 'old live\r\n' >"$1/welcome.ans"
  printf 'one\r\n' >"$1/welcome1.ans"
}

# run_in WHAT DIR: one run in DIR (COMSPEC as set), stream and standard
# error kept apart; it must end within 20 seconds.
run_in() {
  status=0
  (cd "$2" && exec timeout 20 "$TAVIKO") </dev/null >"$WORK/$1.out" 2>"$WORK/$1.err" || status=$?
}

kept_names() { (cd "$1" && ls -A | grep '^\.taviko-kept' || true); }

# 1. The move is refused (the live name is a mount point: EBUSY, as an SMB
# server answers for a file that is open): the slot is given up.
if [ "$(id -u)" -eq 0 ]; then
  dir="$WORK/busy"
  setup "$dir"
  printf 'mounted\r\n' >"$WORK/mounted"
  if mount --bind "$WORK/mounted" "$dir/welcome.ans" 2>/dev/null; then
    trap 'umount "$WORK/busy/welcome.ans" 2>/dev/null || true; cleanup' EXIT
    COMSPEC="$TAVIKO_COMMAND" run_in busy "$dir"
    check_eq "busy: exit status" 0 "$status"
    check_eq "busy: the live file is left as it is" "mounted" "$(tr -d '\r' <"$dir/welcome.ans")"
    check_eq "busy: one line on standard error" 1 "$(wc -l <"$WORK/busy.err")"
    check_eq "busy: the line says the slot is given up" 1 \
      "$(grep -c '^taviko: WELCOME.ANS not replaced: .*WELCOME.ANS cannot be moved aside (.*); it is left as it is$' "$WORK/busy.err" || true)"
    check_eq "busy: the line names the file in use" 1 \
      "$(grep -c 'the system refused the move: the file is in use' "$WORK/busy.err" || true)"
    check_eq "busy: nothing kept" "" "$(kept_names "$dir")"
    umount "$dir/welcome.ans"
    trap cleanup EXIT
  else
    echo "skip: no bind mount here"
  fi
else
  echo "skip: a refused move needs root (a bind mount)"
fi

# 2. After the copy the name holds a link (to a regular file), a FIFO or a
# directory: the name is weighed as what it is, the kept file stays with
# the old bytes, and one line says what holds the name.
printf 'outside\n' >"$WORK/outside.txt"
while IFS='|' read -r what make words; do
  dir="$WORK/$what"
  setup "$dir"
  printf '#!/bin/sh\n%s\n' "$make" >"$WORK/$what.sh"
  chmod +x "$WORK/$what.sh"
  COMSPEC="$WORK/$what.sh" run_in "$what" "$dir"
  check_eq "$what: exit status" 0 "$status"
  kept=$(kept_names "$dir")
  check_eq "$what: one kept file stays" 1 "$(printf '%s' "$kept" | grep -c . || true)"
  [ -n "$kept" ] && check_eq "$what: it holds the old bytes" "old live" \
    "$(tr -d '\r' <"$dir/$kept")"
  check_eq "$what: the file outside is unchanged" "outside" "$(cat "$WORK/outside.txt")"
  check_eq "$what: one line on standard error" 1 "$(wc -l <"$WORK/$what.err")"
  check_eq "$what: the line says what holds the name" 1 \
    "$(grep -c "^taviko: WELCOME.ANS kept as \.taviko-kept-.*: it cannot be put back: its name holds $words (welcome.ans)\$" "$WORK/$what.err" || true)"
done <<EOF
link|ln -s '$WORK/outside.txt' welcome.ans|a symbolic link
fifo|mkfifo welcome.ans|a FIFO
directory|mkdir welcome.ans|a directory
EOF

# 3. Few file descriptors: whatever the limit, a run that ends (status 0)
# after a copy that failed leaves the old live file in place and nothing
# kept, in the working directory and in a subdirectory. A run that cannot
# end well at that limit (a sanitizer's own checks need descriptors too)
# may leave its kept file, and the next run, without the limit, puts it
# back.
export COMSPEC="$TAVIKO_COMMAND"
lost=0 left=0
for base in WELCOME 'ART\WELCOME'; do
  for limit in 4 5 6 7 8 9 10 12; do
    dir="$WORK/limit$limit${base%%\\*}"
    live=welcome.ans
    [ "$base" = WELCOME ] || live=art/welcome.ans
    mkdir -p "$dir/art"
    write_config "$dir/TAVIKO.CFG" "$base" ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
    printf 'old live\r\n' >"$dir/$live"
    status=0
    (cd "$dir" && ulimit -n "$limit" && exec timeout 20 "$TAVIKO") </dev/null >/dev/null 2>&1 ||
      status=$?
    [ "$status" -eq 0 ] || (cd "$dir" && exec timeout 20 "$TAVIKO") </dev/null >/dev/null 2>&1 || true
    [ "$(cat "$dir/$live" 2>/dev/null)" = "$(printf 'old live\r\n')" ] || {
      lost=$((lost + 1))
      echo "limit $limit, $base (status $status): the live file is not there" >&2
    }
    [ -z "$(kept_names "$dir")$(kept_names "$dir/art")" ] || {
      left=$((left + 1))
      echo "limit $limit, $base (status $status): a kept file is left" >&2
    }
  done
done
check_eq "few descriptors: live files not in place" 0 "$lost"
check_eq "few descriptors: kept files left" 0 "$left"

finish
