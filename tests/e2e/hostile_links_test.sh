#!/usr/bin/env bash
# A root run in a directory that another user can write (a BBS directory of
# mode 2775), with taviko-command doing the copies: the other user plants
# links, FIFOs and temporary names. Whatever is planted, nothing outside
# the directory changes, nothing the other user can read holds root's
# bytes, and every run ends.
source "$(dirname "$0")/lib.sh"
needs setpriv util-linux
needs timeout coreutils

hostile_user
bbs="$WORK/bbs"
outside="$WORK/rootonly"
mkdir "$bbs" "$outside" "$outside/private"
chgrp "$HOSTILE_GID" "$bbs"
chmod 2775 "$bbs"
random_below 1000000000
secret="root's secret $RANDOM_PICK"
printf '%s' "$secret" >"$outside/secret"
chmod 0600 "$outside/secret"
printf 'system file' >"$outside/victim"
chmod 0644 "$outside/victim"
printf '%s' "$secret" >"$outside/private/one"
chmod 0700 "$outside/private"
write_config "$bbs/TAVIKO.CFG" 'WELCOME' ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
export COMSPEC="$TAVIKO_COMMAND"

# snapshot: what lies outside the directory, by name, kind, mode, owner
# and content.
snapshot() {
  (cd "$outside" && find . -printf '%p %y %m %u\n' | sort && find . -type f -exec md5sum {} + | sort)
  stat -c '%n %F %t:%T' /dev/null
}
before=$(snapshot)

# variant: a fresh variant of the other user's.
variant() {
  rm -f "$bbs/welcome1.ans"
  as_hostile sh -c "printf 'the other user' >'$bbs/welcome1.ans'"
}

# rotate CASE: one root run in the directory, which must end; then the
# checks that hold whatever was planted.
rotate() {
  local status=0
  (cd "$bbs" && timeout 20 "$TAVIKO" </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
  check_eq "$1: the run ends" 0 "$status"
  check_eq "$1: nothing outside changes" "$before" "$(snapshot)"
  local readable
  readable=$(as_hostile sh -c "cd '$bbs' && for f in * .*; do [ -f \"\$f\" ] && cat \"\$f\" 2>/dev/null; done; true")
  case $readable in
    *"$secret"*) fail "$1: the other user reads root's bytes" ;;
    *) pass ;;
  esac
}

# live_file CASE: the live name holds the variant as a plain file.
live_file() {
  check_eq "$1: the live file" "f the other user" \
    "$(stat -c %F "$bbs/welcome.ans" | sed 's/regular file/f/') $(cat "$bbs/welcome.ans")"
}

clean() { find "$bbs" -mindepth 1 ! -name TAVIKO.CFG -delete; }

# A live name that is a link is removed as a link, never followed.
for link_case in "directory:$outside" "root file:$outside/victim" "device:/dev/null" \
  "dangling:$outside/none"; do
  clean
  variant
  as_hostile ln -s "${link_case#*:}" "$bbs/welcome.ans"
  rotate "live name a link to a ${link_case%%:*}"
  live_file "live name a link to a ${link_case%%:*}"
done

# A variant that is a link: to a 0600 file of root's it is copied, but the
# live file is no more readable than the file it came from; to a directory
# it is no file ("File not found"), and none of its files is copied.
clean
as_hostile ln -s "$outside/secret" "$bbs/welcome1.ans"
rotate "variant a link to a 0600 file"
check_eq "variant a link to a 0600 file: the live file's mode" 600 "$(stat -c %a "$bbs/welcome.ans")"
for target in "$outside" "$outside/private"; do
  clean
  as_hostile ln -s "$target" "$bbs/welcome1.ans"
  rotate "variant a link to ${target##*/}"
  check_eq "variant a link to ${target##*/}: not copied" "no" \
    "$([ -e "$bbs/welcome.ans" ] && echo yes || echo no)"
  grep -a 'File not found - WELCOME1.ANS' "$WORK/out" >/dev/null && pass ||
    fail "variant a link to ${target##*/}: $(tr -d '\r' <"$WORK/out" | tail -n 3)"
done

# FIFOs: a live name that is one is replaced, never opened; a variant that
# is one is no file and never read.
clean
variant
as_hostile mkfifo "$bbs/welcome.ans"
rotate "live name a FIFO"
live_file "live name a FIFO"
clean
as_hostile mkfifo "$bbs/welcome1.ans"
rotate "variant a FIFO"
check_eq "variant a FIFO: it is still a FIFO" fifo "$(stat -c %F "$bbs/welcome1.ans")"

# Temporary names planted beforehand, one and a thousand, as links to a
# file of root's: the copy neither fails nor writes through them.
clean
variant
as_hostile ln -s "$outside/victim" "$bbs/.taviko-copy-000000"
rotate "a planted temporary name"
live_file "a planted temporary name"
as_hostile sh -c "cd '$bbs' && for i in \$(seq -w 0 999); do ln -sf '$outside/victim' .taviko-copy-000\$i; done"
rotate "1,000 planted temporary names"
live_file "1,000 planted temporary names"
check_eq "1,000 planted temporary names: all still there" 1000 \
  "$(find "$bbs" -name '.taviko-copy-*' -type l | wc -l)"

# The live name re-planted as a link to a root file, over and over, during
# 200 runs: the copy's rename replaces the link, whenever it comes.
clean
variant
as_hostile sh -c "echo \$\$ >'$WORK/planter'; while :; do ln -sfn '$outside/victim' '$bbs/welcome.ans'; done" &
until [ -s "$WORK/planter" ]; do sleep 0.01; done
planter=$(cat "$WORK/planter")
stop_planter() { kill "$planter" 2>/dev/null || true; }
trap 'stop_planter; cleanup' EXIT
ended=0
for i in $(seq 1 200); do
  (cd "$bbs" && timeout 20 "$TAVIKO" </dev/null >/dev/null 2>&1) && ended=$((ended + 1))
done
stop_planter
wait
check_eq "a re-planted live name: every run ends" 200 "$ended"
rotate "a re-planted live name"

finish
