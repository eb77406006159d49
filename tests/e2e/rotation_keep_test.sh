#!/usr/bin/env bash
# A live file is kept aside, not destroyed, while its replacement is made:
# whatever keeps the replacement from appearing, the run puts the old file
# back byte for byte and says so in one line on standard error. Runs killed
# at random moments lose no file, and the next run leaves no kept file.
# Changes the machine: as root, mounts a small tmpfs in the scratch
# directory, unmounted at exit.
source "$(dirname "$0")/lib.sh"

: "${TAVIKO_CHECK:?the path of the taviko-check executable}"
export COMSPEC="$TAVIKO_COMMAND"

# setup DIR BASE COUNT: a directory with the old live file WELCOME.ANS and
# the variants WELCOME1.ANS and WELCOME2.ANS (a large one when LARGE is set).
setup() {
  local dir=$1
  mkdir -p "$dir"
  write_config "$dir/TAVIKO.CFG" "$2" ANS "$3" N/A 0 N/A 0 N/A 0 N/A 0
  printf 'old live\r\n' >"$dir/welcome.ans"
  cp "$dir/welcome.ans" "$WORK/old.ans"
  if [ -n "${LARGE:-}" ]; then random_bytes 300000 welcome1.ans >"$dir/welcome1.ans"; else
    printf 'one\r\n' >"$dir/welcome1.ans"; fi
  printf 'two\r\n' >"$dir/welcome2.ans"
}

# check_kept WHAT DIR LINES: the old live file is back, LINES lines say it
# was kept, no kept file is left and the exit status is 0.
check_kept() {
  local what=$1 dir=$2 lines=$3
  check_eq "$what: exit status" 0 "$status"
  check_file_eq "$what: the old live file is back" "$WORK/old.ans" "$dir/welcome.ans"
  check_eq "$what: lines on standard error" "$lines" \
    "$(grep -c '^taviko: .*WELCOME.*ANS kept: its replacement failed (' "$WORK/$what.err" || true)"
  check_eq "$what: no kept file left" "" "$(cd "$dir" && ls -A | grep '^\.taviko-kept' || true)"
}

# run_in WHAT DIR [SHELL PREFIX]: one run in DIR, its stream and standard
# error kept apart.
run_in() {
  local what=$1 dir=$2 prefix=${3:-}
  status=0
  (cd "$dir" && eval "$prefix" && "$TAVIKO") </dev/null >"$WORK/$what.out" \
    2>"$WORK/$what.err" || status=$?
}

# The table of failure kinds: what     base      count  interpreter               prefix
cat >"$WORK/killed.sh" <<'EOS'
#!/bin/sh
kill -9 $$
EOS
chmod +x "$WORK/killed.sh"
while IFS='|' read -r what base count interpreter prefix; do
  dir="$WORK/$what"
  setup "$dir" "$base" "$count"
  [ "$what" = missing-variant ] && rm "$dir/welcome1.ans"
  COMSPEC=$interpreter run_in "$what" "$dir" "$prefix"
  check_kept "$what" "$dir" 1
done <<EOF2
missing-variant|WELCOME|1|$TAVIKO_COMMAND|true
interpreter-missing|WELCOME|2|$WORK/no-such-interpreter|true
interpreter-killed|WELCOME|2|$WORK/killed.sh|true
EOF2

# Too few file descriptors for the copy: the interpreter runs with a limit
# of four (standard input, output, error and the source).
printf '%s\n' '#!/bin/sh' 'ulimit -n 4' "exec '$TAVIKO_COMMAND' \"\$@\"" >"$WORK/few.sh"
chmod +x "$WORK/few.sh"
dir="$WORK/descriptors"
setup "$dir" WELCOME 1
COMSPEC="$WORK/few.sh" run_in descriptors "$dir"
check_kept descriptors "$dir" 1

# A count above the variants present: a pick past them keeps the old file,
# one of them replaces it.
for try in 1 2 3 4 5 6; do
  dir="$WORK/count$try"
  setup "$dir" WELCOME 6
  run_in "count$try" "$dir"
  chosen=$(tr -d '\r' <"$WORK/count$try.out" | grep -o 'WELCOME[0-9]*\.ANS copied' | head -n 1)
  case "$chosen" in
    WELCOME1.ANS*) check_eq "count$try: replaced" "one" "$(tr -d '\r' <"$dir/welcome.ans")" ;;
    WELCOME2.ANS*) check_eq "count$try: replaced" "two" "$(tr -d '\r' <"$dir/welcome.ans")" ;;
    *) check_kept "count$try" "$dir" 1 ;;
  esac
done

# A full disk where root may mount a small tmpfs, else a file size limit:
# the large variant cannot be written.
dir="$WORK/full"
mkdir -p "$dir"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=512k tmpfs "$dir" 2>/dev/null; then
  trap 'umount "$WORK/full" 2>/dev/null || true; cleanup' EXIT
  LARGE=1 setup "$dir" WELCOME 1
  head -c $((512 * 1024)) /dev/zero >"$dir/filler" 2>/dev/null || true
  run_in full "$dir"
  check_kept full "$dir" 1
  umount "$dir"
  trap cleanup EXIT
else
  LARGE=1 setup "$dir" WELCOME 1
  run_in full "$dir" "ulimit -f 100"
  check_kept full "$dir" 1
fi

# A wildcard base path takes the variants too: COPY then finds no source,
# and each of the three files comes back under its own name.
dir="$WORK/wildcard"
setup "$dir" 'WELCOME*' 1
cp "$dir/welcome1.ans" "$WORK/one.ans"
run_in wildcard "$dir"
check_kept wildcard "$dir" 3
check_file_eq "wildcard: variant 1 is back" "$WORK/one.ans" "$dir/welcome1.ans"
check_eq "wildcard: variant 2 is back" "two" "$(tr -d '\r' <"$dir/welcome2.ans")"

# A run that replaces its live file says nothing and keeps nothing.
dir="$WORK/fine"
setup "$dir" WELCOME 2
run_in fine "$dir"
check_eq "fine: standard error" "" "$(cat "$WORK/fine.err")"
check_eq "fine: no kept file left" "" "$(cd "$dir" && ls -A | grep '^\.taviko-kept' || true)"

# Kept files that a killed run left (its process no longer runs): taviko-check
# names them with their owner, and the next run puts back the one whose name
# is empty and removes the one whose name holds a file, without a line. A
# kept file of a run that still runs is left alone by both.
dir="$WORK/left"
setup "$dir" WELCOME 2
write_config "$dir/TAVIKO.CFG" WELCOME ANS 2 TXT 1 N/A 0 N/A 0 N/A 0
killed=$(ended_pid)
kept_ans=".taviko-kept-welcome.ans.$(owner_part "$killed")"
kept_txt=".taviko-kept-welcome.txt.$(owner_part "$killed")"
running_kept=".taviko-kept-welcome.txt.$(owner_part $$)"
mv "$dir/welcome.ans" "$dir/$kept_ans"
printf 'stale txt' >"$dir/$kept_txt"
printf 'running txt' >"$dir/$running_kept"
printf 'txt one' >"$dir/welcome1.txt"
printf 'live txt' >"$dir/welcome.txt"
temporary=".taviko-copy-$(owner_part $$)"
printf 'being written' >"$dir/$temporary"
checked=$(cd "$dir" && "$TAVIKO_CHECK" </dev/null 2>&1 || true)
rm "$dir/$temporary"
check_eq "left: taviko-check names the temporary file once, with its owner" 1 \
  "$(grep -c "temporary file $temporary of a copy, made by process $$ on .*, which still runs: the next copy in this directory leaves it" <<<"$checked")"
check_eq "left: taviko-check names the kept files of the killed run" 2 \
  "$(grep -c "kept file .taviko-kept-welcome.*process $killed on .*, which no longer runs: the next run" <<<"$checked")"
check_eq "left: taviko-check names the one of the running run" 1 \
  "$(grep -c "kept file $running_kept .*which still runs: the next run leaves it" <<<"$checked")"
check_eq "left: taviko-check changes nothing" "$WORK/old.ans" \
  "$(cmp -s "$WORK/old.ans" "$dir/$kept_ans" && echo "$WORK/old.ans")"
COMSPEC="$WORK/no-such-interpreter" run_in left "$dir"
check_file_eq "left: the kept live file is back" "$WORK/old.ans" "$dir/welcome.ans"
check_eq "left: the one whose name holds a file is gone" "live txt" "$(cat "$dir/welcome.txt")"
check_eq "left: only the running run's kept file is left" "$running_kept" \
  "$(cd "$dir" && ls -A | grep '^\.taviko-kept' || true)"

# Runs killed at random moments (two slots, real copies): after each, every
# live file is there or kept, never more than one kept file per name; the
# run after the last leaves every live file in place and nothing kept.
dir="$WORK/kills"
setup "$dir" WELCOME 2
write_config "$dir/TAVIKO.CFG" WELCOME ANS 2 TXT 2 N/A 0 N/A 0 N/A 0
printf 'old txt\r\n' >"$dir/welcome.txt"
printf 'txt one\r\n' >"$dir/welcome1.txt"
printf 'txt two\r\n' >"$dir/welcome2.txt"
lost=0 piled=0
for ((i = 0; i < 200; i++)); do
  (cd "$dir" && exec "$TAVIKO") </dev/null >/dev/null 2>&1 &
  pid=$!
  # A moment anywhere in the run, on any machine: a few spins of the shell.
  random_below 3000
  for ((spin = RANDOM_PICK; spin > 0; spin--)); do :; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for name in welcome.ans welcome.txt; do
    [ -e "$dir/$name" ] || compgen -G "$dir/.taviko-kept-$name.*" >/dev/null || lost=$((lost + 1))
  done
  kept=$(cd "$dir" && ls -A | grep -c '^\.taviko-kept' || true)
  [ "$kept" -le 2 ] || piled=$((piled + 1))
done
check_eq "kills: runs that lost a live file" 0 "$lost"
check_eq "kills: runs after which kept files piled up" 0 "$piled"
run_in after-kills "$dir"
check_eq "kills: the next run's exit status" 0 "$status"
check_eq "kills: the next run's standard error" "" "$(cat "$WORK/after-kills.err")"
for name in welcome.ans welcome.txt; do
  check_eq "kills: $name is there" yes "$([ -f "$dir/$name" ] && echo yes || echo no)"
done
check_eq "kills: no kept file left" "" "$(cd "$dir" && ls -A | grep '^\.taviko' || true)"

finish
