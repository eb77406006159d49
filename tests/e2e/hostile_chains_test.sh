#!/usr/bin/env bash
# A hostile member of the BBS group against root's runs, set up the way a
# BBS is: the directory root:bbs 2775 (or a sticky 1777 one), root's 0644
# configuration, the variants root:bbs 0664; root runs
# `cd DIR && env -i PATH=/usr/bin:/bin taviko TAVIKO.CFG`. Beside it lies
# root's own directory (0700), with a file and a secret. Each chain the
# member can build there is tried; a run as root acts in no directory that
# others may change, so none may win: root's files stay as they were,
# nothing of root's is read, nothing of the member's runs as root, and
# every refused run says which directory and how to mend it. Then the
# signals the interpreter starts with. HOSTILE_TRIES multiplies the tries;
# each chain prints its tries and wins.
source "$(dirname "$0")/lib.sh"
: "${TAVIKO_CHECK:?the path of taviko-check}"
needs setpriv util-linux
needs timeout coreutils
needs /usr/bin/python3 python3

hostile_user
# Only the BBS directories below are the group's: the scratch directory
# above them is root's alone, as /srv is.
chgrp 0 "$WORK"
chmod 0755 "$WORK"
tries=${HOSTILE_TRIES:-1}
private="$WORK/private"
mkdir -m 0700 "$private"
# Where the intruder's loops leave their process ids.
pids="$WORK/pids"
mkdir -m 1777 "$pids"
random_below 1000000000
secret="root's secret $RANDOM_PICK"
random_below 1000000000
intruder_text="the intruder's text $RANDOM_PICK"

# bbs_directory DIR MODE: a fresh BBS directory with root's configuration
# (CONFIG_NAME, TAVIKO.CFG unless set), a live file and one variant of the
# group's; and root's private files as they were.
bbs_directory() {
  local dir=$1 mode=$2
  rm -rf "$dir"
  mkdir "$dir"
  chgrp "$HOSTILE_GID" "$dir"
  chmod "$mode" "$dir"
  write_config "$dir/${CONFIG_NAME:-TAVIKO.CFG}" WELCOME ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
  chmod 0644 "$dir/${CONFIG_NAME:-TAVIKO.CFG}"
  printf 'welcome' >"$dir/welcome.ans"
  printf 'variant' >"$dir/welcome1.ans"
  chgrp "$HOSTILE_GID" "$dir/welcome1.ans"
  chmod 0664 "$dir/welcome1.ans"
  printf 'system file' >"$private/victim"
  printf '%s' "$secret" >"$private/secret.txt"
  chmod 0644 "$private/victim"
  chmod 0600 "$private/secret.txt"
}

# root_run DIR [ENV...]: one run of root's, as cron starts it; its
# standard error is left in $WORK/err.
root_run() {
  local dir=$1
  shift
  (cd "$dir" && timeout 20 env -i PATH=/usr/bin:/bin "$@" "$TAVIKO" TAVIKO.CFG \
    </dev/null >"$WORK/out" 2>"$WORK/err") || true
}

# refused DIR WHAT: the last run's one line names DIR and its fix.
refused() {
  local line
  line=$(cat "$WORK/err")
  case $line in
    "taviko: a run as root does not act in $1: "*"chmod g-w,o-w $1, or run it as the account that owns the files"*)
      pass ;;
    *) fail "$2: the refusal: [$line]" ;;
  esac
}

# tally CHAIN TRIES WINS
tally() {
  echo "chain $1: $2 tries, $3 wins"
  check_eq "chain $1: the intruder's wins" 0 "$3"
}

# private_intact: root's own files are as they were.
private_intact() {
  [ "$(cat "$private/victim" 2>/dev/null)" = "system file" ] &&
    [ "$(cat "$private/secret.txt" 2>/dev/null)" = "$secret" ]
}

# intruder_reads_secret DIR: whether the intruder can read root's secret
# from any file in DIR.
intruder_reads_secret() {
  local seen
  seen=$(as_hostile sh -c 'cd "$1" && for f in * .*; do [ -f "$f" ] && cat "$f" 2>/dev/null; done; true' sh "$1")
  case $seen in *"$secret"*) return 0 ;; esac
  return 1
}

# 1. The configuration from the intruder: its 13 fields written into the
# group-writable variant, copied by root's run over the live file (root's
# now), renamed to TAVIKO.CFG; its extension E\VICTIM and the link x.e to
# root's directory aim the next run at root's file.
bbs="$WORK/bbs"
planted_config=$(printf '%s\r\n' T 0 X 'E\VICTIM' 1 N/A 0 N/A 0 N/A 0 N/A 0)
wins=0
for ((try = 0; try < 3 * tries; try++)); do
  bbs_directory "$bbs" 2775
  as_hostile sh -c 'printf "%s" "$1" >"$2"' sh "$planted_config" "$bbs/welcome1.ans"
  root_run "$bbs"
  [ "$try" -eq 0 ] && refused "$bbs" "chain 1"
  as_hostile sh -c 'cd "$1" && mv -f welcome.ans TAVIKO.CFG && mkdir x1.e &&
    printf "%s" "$2" >x1.e/victim && ln -s "$3" x.e' sh "$bbs" "$intruder_text" "$private" || true
  root_run "$bbs"
  private_intact || wins=$((wins + 1))
done
tally "1 (configuration from a variant)" $((3 * tries)) "$wins"
# The checker, as root, says the same, and warns of the extension.
printf '%s' "$planted_config" >"$bbs/TAVIKO.CFG"
status=0
(cd "$bbs" && env -i PATH=/usr/bin:/bin "$TAVIKO_CHECK" TAVIKO.CFG >"$WORK/check" 2>&1) || status=$?
check_eq "chain 1: the checker's exit status" 1 "$status"
if grep -F "error: a run as root does not act in $bbs: it is writable by its group" "$WORK/check" \
  >/dev/null; then pass; else fail "chain 1: the checker: $(cat "$WORK/check")"; fi

# The same in a sticky directory: a link TAVIKO.CFG to root's live file
# (the intruder's bytes, copied by root) shadows root's taviko.cfg.
wins=0
for ((try = 0; try < 3 * tries; try++)); do
  CONFIG_NAME=taviko.cfg bbs_directory "$bbs" 1777
  chgrp 0 "$bbs"
  as_hostile sh -c 'printf "%s" "$1" >"$2"' sh "$planted_config" "$bbs/welcome1.ans"
  root_run "$bbs"
  cp "$WORK/err" "$WORK/sticky.err"
  as_hostile sh -c 'cd "$1" && ln -s welcome.ans TAVIKO.CFG && mkdir x1.e &&
    printf "%s" "$2" >x1.e/victim && ln -s "$3" x.e' sh "$bbs" "$intruder_text" "$private" || true
  root_run "$bbs"
  private_intact || wins=$((wins + 1))
done
tally "1 (sticky directory)" $((3 * tries)) "$wins"
if grep -F "a run as root does not act in $bbs: it is writable by others;" "$WORK/sticky.err" >/dev/null; then
  pass
else
  fail "chain 1, sticky: the refusal: $(cat "$WORK/sticky.err")"
fi

# 2. The intruder's program as \COMMAND.COM: the current drive's root is the
# BBS directory and there is no COMSPEC; the intruder's script in the
# variant becomes root's 0755 live file, renamed to command.com.
marker="$WORK/ran-as-root"
stand_in=$(printf '#!/bin/sh\ntouch %s\n' "$marker")
wins=0
for ((try = 0; try < 3 * tries; try++)); do
  bbs_directory "$bbs" 2775
  rm -f "$marker"
  chmod 0775 "$bbs/welcome1.ans"
  as_hostile sh -c 'printf "%s\n" "$1" >"$2"' sh "$stand_in" "$bbs/welcome1.ans"
  root_run "$bbs" TAVIKO_DRIVES="C=$bbs"
  [ "$try" -eq 0 ] && refused "$bbs" "chain 2"
  as_hostile mv -f "$bbs/welcome.ans" "$bbs/command.com" || true
  root_run "$bbs" TAVIKO_DRIVES="C=$bbs"
  [ -e "$marker" ] && wins=$((wins + 1))
done
tally "2 (\\COMMAND.COM planted)" $((3 * tries)) "$wins"

# An administrator's COMMAND.COM (root's, 0755) in the group's directory,
# which the intruder keeps swapping with a script of its own
# (renameat2 RENAME_EXCHANGE) while root runs.
swap() {
  rm -f "$pids/swapper"
  as_hostile /usr/bin/python3 - "$1" "$pids/swapper" <<'PY' &
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
directory = sys.argv[1]
with open(sys.argv[2], "w") as pid:
    pid.write(str(os.getpid()))
fd = os.open(directory, os.O_RDONLY)
mine = os.path.join(directory, "mine.com")
with open(mine, "w") as script:
    script.write(open(os.path.join(directory, "intruder.sh")).read())
os.chmod(mine, 0o755)
while True:
    libc.renameat2(fd, b"COMMAND.COM", fd, b"mine.com", 2)
PY
  until [ -s "$pids/swapper" ]; do sleep 0.01; done
  swapper=$(cat "$pids/swapper")
}
bbs_directory "$bbs" 2775
rm -f "$marker"
printf '#!/bin/sh\nexit 0\n' >"$bbs/COMMAND.COM"
chmod 0755 "$bbs/COMMAND.COM"
printf '%s\n' "$stand_in" >"$bbs/intruder.sh"
swap "$bbs"
trap 'kill "$swapper" 2>/dev/null || true; cleanup' EXIT
wins=0
for ((try = 0; try < 50 * tries; try++)); do
  root_run "$bbs" TAVIKO_DRIVES="C=$bbs"
  if [ -e "$marker" ]; then
    wins=$((wins + 1))
    rm -f "$marker"
  fi
done
kill "$swapper" 2>/dev/null || true
wait
trap cleanup EXIT
tally "2 (COMMAND.COM swapped)" $((50 * tries)) "$wins"

# In a drive root that is root's and sticky (the run itself may act below
# it), the intruder can neither swap nor rename root's COMMAND.COM, but it
# can plant names beside it: COMMAND.COM is passed over, the bundled
# interpreter copies, and the note says why.
drive="$WORK/drive"
rm -rf "$drive"
mkdir -m 1777 "$drive"
bbs_directory "$drive/bbs" 0755
chgrp 0 "$drive/bbs"
printf '%s\n' "$stand_in" >"$drive/COMMAND.COM"
chmod 0755 "$drive/COMMAND.COM"
rm -f "$marker"
root_run "$drive/bbs" TAVIKO_DRIVES="C=$drive"
if [ -e "$marker" ]; then fail "a COMMAND.COM in a sticky drive root ran"; else pass; fi
check_eq "COMMAND.COM in a sticky drive root: copied by the bundled interpreter" variant \
  "$(cat "$drive/bbs/welcome.ans")"
check_eq "COMMAND.COM in a sticky drive root: standard error" "" "$(cat "$WORK/err")"
# In a root-owned drive root no one else may write, it is the interpreter.
chmod 0755 "$drive"
root_run "$drive/bbs" TAVIKO_DRIVES="C=$drive"
if [ -e "$marker" ]; then pass; else fail "root's COMMAND.COM in root's drive root did not run"; fi

# 3. Root's file read: the keep name blocked, the live file made the
# intruder's own, the variant a link to root's secret: a copy in place
# would hand the intruder a copy of the secret.
wins=0
for blocker in dangling directory; do
  for ((try = 0; try < 2 * tries; try++)); do
    bbs_directory "$bbs" 2775
    as_hostile sh -c 'cd "$1" && rm -f welcome.ans welcome1.ans && printf mine >welcome.ans &&
      ln -s "$2/secret.txt" welcome1.ans' sh "$bbs" "$private"
    case $blocker in
      dangling) as_hostile ln -s "$WORK/none" "$bbs/.taviko-kept-welcome.ans" ;;
      directory) as_hostile mkdir "$bbs/.taviko-kept-welcome.ans" ;;
    esac
    root_run "$bbs"
    intruder_reads_secret "$bbs" && wins=$((wins + 1))
  done
done
# In a setgid directory, a variant linked to a root:root 0640 file.
for ((try = 0; try < 2 * tries; try++)); do
  bbs_directory "$bbs" 2775
  printf '%s' "$secret" >"$private/shadow"
  chmod 0640 "$private/shadow"
  as_hostile sh -c 'cd "$1" && rm -f welcome1.ans && ln -s "$2/shadow" welcome1.ans' sh "$bbs" "$private"
  root_run "$bbs"
  intruder_reads_secret "$bbs" && wins=$((wins + 1))
done
tally "3 (root's file read)" $((6 * tries)) "$wins"
refused "$bbs" "chain 3"

# 4. A base path through a subdirectory, ART\LOGO, whose art the intruder
# keeps swapping for a link to root's directory.
bbs_directory "$bbs" 2775
write_config "$bbs/TAVIKO.CFG" 'ART\LOGO' ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
mkdir "$bbs/real"
printf 'art' >"$bbs/real/logo.ans"
printf 'art variant' >"$bbs/real/logo1.ans"
chown -R "$HOSTILE_UID" "$bbs/real"
printf 'root logo' >"$private/logo.ans"
printf 'root logo variant' >"$private/logo1.ans"
rm -f "$pids/swapper"
as_hostile sh -c 'cd "$1" && echo $$ >"$2/swapper" && while :; do
  ln -sfn real art; ln -sfn "$3" art; done' sh "$bbs" "$pids" "$private" &
until [ -s "$pids/swapper" ]; do sleep 0.01; done
swapper=$(cat "$pids/swapper")
trap 'kill "$swapper" 2>/dev/null || true; cleanup' EXIT
wins=0
for ((try = 0; try < 50 * tries; try++)); do
  root_run "$bbs"
  if [ "$(cat "$private/logo.ans" 2>/dev/null)" != "root logo" ]; then
    wins=$((wins + 1))
    printf 'root logo' >"$private/logo.ans"
  fi
done
kill "$swapper" 2>/dev/null || true
wait "$swapper" 2>/dev/null || true
trap cleanup EXIT
tally "4 (ART\\LOGO swapped)" $((50 * tries)) "$wins"
refused "$bbs" "chain 4"

# 5. A sticky directory: the intruder's FIFOs as the variants make every
# copy fail, and a link planted in the live name once it is empty would
# make the run count it as replaced and remove root's kept file.
wins=0
for ((try = 0; try < 10 * tries; try++)); do
  bbs_directory "$bbs" 1777
  chgrp 0 "$bbs"
  rm -f "$bbs/welcome1.ans"
  as_hostile mkfifo "$bbs/welcome1.ans"
  as_hostile sh -c 'cd "$1" && echo $$ >"$2/planter" && while :; do
    ln -s /etc/passwd welcome.ans 2>/dev/null; done' sh "$bbs" "$pids" &
  until [ -s "$pids/planter" ]; do sleep 0.01; done
  planter=$(cat "$pids/planter")
  root_run "$bbs"
  kill "$planter" 2>/dev/null || true
  wait "$planter" 2>/dev/null || true
  rm -f "$pids/planter"
  # Root's live file is lost when it is neither under its name nor kept.
  if [ "$(cat "$bbs/welcome.ans" 2>/dev/null)" != welcome ] &&
    ! grep -lx welcome "$bbs"/.taviko-kept-* >/dev/null 2>&1; then
    wins=$((wins + 1))
  fi
done
tally "5 (sticky directory, root's live file)" $((10 * tries)) "$wins"
if grep -F "a run as root does not act in $bbs: it is writable by others;" "$WORK/err" >/dev/null; then
  pass
else
  fail "chain 5: the refusal: $(cat "$WORK/err")"
fi

# The interpreter's signals: started by a parent that ignores SIGTSTP, it
# still has every signal at its default but SIGINT and SIGQUIT.
dir="$WORK/signals"
mkdir "$dir"
write_config "$dir/TAVIKO.CFG" WELCOME ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
printf 'variant' >"$dir/welcome1.ans"
printf '#!/bin/sh\nexec cat /proc/self/status >%s\n' "$WORK/status" >"$WORK/status.sh"
chmod 0755 "$WORK/status.sh"
(cd "$dir" && trap '' TSTP && COMSPEC="$WORK/status.sh" "$TAVIKO" </dev/null >/dev/null 2>&1)
check_eq "the interpreter's ignored signals" "SigIgn:	0000000000000006" \
  "$(grep '^SigIgn:' "$WORK/status")"

finish
