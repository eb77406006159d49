#!/usr/bin/env bash
# A run as root trusts only what root (or, for an interpreter, the run's
# own user) could have written: a configuration that a group member
# replaced or may write gives the report, deletes nothing and says why in
# one line on standard error; so does a root-owned 0644 configuration in a
# directory the group may write; a command.com at the root of the current
# drive is not started without COMSPEC (or with an empty one) where others
# may add names beside it; a root-owned 0644 configuration and a root-owned
# COMMAND.COM in root's own directories still work. taviko-check says the
# same, with the fix.
source "$(dirname "$0")/lib.sh"
: "${TAVIKO_CHECK:?the path of taviko-check}"

hostile_user
drive="$WORK/drive"
screens="$drive/screens"
mkdir -p "$screens"
chmod 2775 "$drive" "$screens"
# Drive D is the group-writable tree; the run's current drive.
export TAVIKO_DRIVES="C=/;D=$drive"
unset COMSPEC
marker="$WORK/interpreter-ran"

# fresh: root's configuration (0644) and root's live file and variant.
fresh() {
  rm -f "$screens"/* "$drive"/command.com "$drive"/COMMAND.COM "$marker"
  write_config "$screens/TAVIKO.CFG" WELCOME ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
  chmod 644 "$screens/TAVIKO.CFG"
  printf 'old' >"$screens/welcome.ans"
  printf 'new' >"$screens/welcome1.ans"
}

# rotate NAME [ENV...]: root's run in the screens directory.
rotate() {
  local name=$1
  shift
  status=0
  (cd "$screens" && env "$@" "$TAVIKO" >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null) ||
    status=$?
  check_eq "$name: exit status" 0 "$status"
}

# check NAME: taviko-check as root in the screens directory.
check() {
  status=0
  (cd "$screens" && "$TAVIKO_CHECK" >"$WORK/$1.check" 2>&1 </dev/null) || status=$?
}

# The live file and the variant as they were (nothing deleted).
expect_untouched() {
  check_eq "$1: live file kept" old "$(cat "$screens/welcome.ans" 2>/dev/null)"
  check_eq "$1: variant kept" new "$(cat "$screens/welcome1.ans" 2>/dev/null)"
}

# 1. A configuration replaced by a group member: theirs, taking every file.
planted_config=$(printf '%s\r\n' T 0 WELCOME '*' 1 N/A 0 N/A 0 N/A 0 N/A 0)
host_config=$(realpath "$screens")/TAVIKO.CFG
fresh
rm "$screens/TAVIKO.CFG"
as_hostile sh -c 'printf "%s" "$1" >"$2"' sh "$planted_config" "$screens/TAVIKO.CFG"
rotate replaced
if has_report TAVIKO.CFG replaced; then pass; else fail "replaced: no report"; fi
expect_untouched replaced
check_eq "replaced: one line on standard error" \
  "taviko: TAVIKO.CFG is not trusted: it is owned by user $HOSTILE_UID, not by root (chown root $host_config)" \
  "$(cat "$WORK/replaced.err")"
check replaced
check_eq "replaced: the checker's exit status" 1 "$status"
if grep -F "error: the open fails: the file is not trusted: it is owned by user $HOSTILE_UID, not by root (chown root $host_config)" \
  "$WORK/replaced.check" >/dev/null; then pass; else fail "replaced: the checker: $(cat "$WORK/replaced.check")"; fi

# 2. Root's configuration, but the group may write it: a member rewrites it.
fresh
chgrp "$HOSTILE_GID" "$screens/TAVIKO.CFG"
chmod 664 "$screens/TAVIKO.CFG"
as_hostile sh -c 'printf "%s" "$1" >"$2"' sh "$planted_config" "$screens/TAVIKO.CFG"
rotate writable
if has_report TAVIKO.CFG writable; then pass; else fail "writable: no report"; fi
expect_untouched writable
check_eq "writable: one line on standard error" \
  "taviko: TAVIKO.CFG is not trusted: it is writable by its group (chmod go-w $host_config)" \
  "$(cat "$WORK/writable.err")"
check writable
check_eq "writable: the checker's exit status" 1 "$status"
if grep -F "(chmod go-w $host_config)" "$WORK/writable.check" >/dev/null; then pass; else
  fail "writable: the checker names no fix: $(cat "$WORK/writable.check")"
fi
# With the fix named, the configuration is root's alone; but the
# directories are still the group's, and a run as root acts in none of
# them: the report, nothing deleted, the topmost one and its fix said.
chmod go-w "$host_config"
fresh
rotate group-directories
if has_report TAVIKO.CFG group-directories; then pass; else fail "group directories: no report"; fi
expect_untouched group-directories
top=$(realpath "$WORK")
check_eq "group directories: one line on standard error" \
  "taviko: a run as root does not act in $top: it is writable by its group $HOSTILE_USER; chmod g-w,o-w $top, or run it as the account that owns the files (runuser -u $HOSTILE_USER -- taviko, User=$HOSTILE_USER in the service, or that account's crontab)" \
  "$(cat "$WORK/group-directories.err")"
check group-directories
check_eq "group directories: the checker's exit status" 1 "$status"
if grep -F "error: a run as root does not act in $top: it is writable by its group" \
  "$WORK/group-directories.check" >/dev/null; then pass; else
  fail "group directories: the checker: $(cat "$WORK/group-directories.check")"
fi
# That fix works too.
chmod g-w,o-w "$WORK" "$drive" "$screens"
fresh
rotate fixed
check_eq "root's 0644 configuration: the live file replaced" new "$(cat "$screens/welcome.ans")"
check_eq "root's 0644 configuration: standard error" "" "$(cat "$WORK/fixed.err")"

# 3. A command.com planted at the root of drive D by another user, where
# that root is root's and sticky (the run acts below it): not started
# without COMSPEC nor with an empty one, since others may add names beside
# it; the bundled taviko-command copies instead.
chgrp 0 "$drive"
chmod 1777 "$drive"
stand_in=$(printf '#!/bin/sh\ntouch %s\n' "$marker")
for comspec in unset empty; do
  fresh
  as_hostile sh -c 'printf "%s\n" "$1" >"$2" && chmod 755 "$2"' sh "$stand_in" "$drive/command.com"
  if [ "$comspec" = empty ]; then rotate "planted-$comspec" COMSPEC=; else rotate "planted-$comspec"; fi
  if [ -e "$marker" ]; then fail "planted, COMSPEC $comspec: the planted command.com ran"; else pass; fi
  check_eq "planted, COMSPEC $comspec: copied by taviko-command" new "$(cat "$screens/welcome.ans")"
  check_eq "planted, COMSPEC $comspec: standard error" "" "$(cat "$WORK/planted-$comspec.err")"
done
check planted
if grep -F "note: \\COMMAND.COM ($(realpath "$drive")/command.com) is passed over: the directory $(realpath "$drive") above it: it is writable by others" \
  "$WORK/planted.check" >/dev/null; then pass; else fail "planted: the checker: $(cat "$WORK/planted.check")"; fi
if grep -F "host path $(dirname "$TAVIKO")/taviko-command: exists and can be started" \
  "$WORK/planted.check" >/dev/null; then pass; else fail "planted: the checker's choice: $(cat "$WORK/planted.check")"; fi

# Root's own COMMAND.COM that the group may write is passed over as well,
# in a drive root that is root's alone.
chmod 0755 "$drive"
fresh
printf '%s\n' "$stand_in" >"$drive/COMMAND.COM"
chgrp "$HOSTILE_GID" "$drive/COMMAND.COM"
chmod 775 "$drive/COMMAND.COM"
rotate group-command
if [ -e "$marker" ]; then fail "a group-writable COMMAND.COM ran"; else pass; fi

# 4. Root's COMMAND.COM that no one else may write, in a drive root no one
# else may write, is the interpreter.
fresh
printf '%s\n' "$stand_in" >"$drive/COMMAND.COM"
chmod 755 "$drive/COMMAND.COM"
rotate root-command
if [ -e "$marker" ]; then pass; else fail "root's COMMAND.COM did not run"; fi
check root-command
if grep -F "Interpreter: no COMSPEC: \\COMMAND.COM on the current drive" "$WORK/root-command.check" \
  >/dev/null; then pass; else fail "root's COMMAND.COM: the checker: $(cat "$WORK/root-command.check")"; fi

finish
