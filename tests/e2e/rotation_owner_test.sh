#!/usr/bin/env bash
# Kept files of other runs, as nodes sharing a directory leave them, are
# settled only when their owner is provably gone: a run of this host that
# no longer runs at once; one of another host (or of the older form
# without an owner) only once it is older than 15 minutes, by the time in
# its name and by its change time; one of a run that still runs never.
# Two runs at once, one slow, never take each other's kept files.
source "$(dirname "$0")/lib.sh"
needs_faketime
export COMSPEC="$TAVIKO_COMMAND"

kept_names() { (cd "$1" && ls -A | grep '^\.taviko-kept' | LC_ALL=C sort || true); }

# setup DIR: the live files welcome.ans (with a variant) and welcome.txt
# (none, so that its copy fails), and beside them kept files of each kind
# of owner, all of welcome.txt, whose name holds a file, and one of
# welcome.nfo, whose name is empty.
setup() {
  local dir=$1
  mkdir -p "$dir"
  write_config "$dir/TAVIKO.CFG" WELCOME ANS 1 TXT 1 NFO 1 N/A 0 N/A 0
  printf 'old ans\r\n' >"$dir/welcome.ans"
  printf 'one\r\n' >"$dir/welcome1.ans"
  printf 'live txt\r\n' >"$dir/welcome.txt"
  now=$(date +%s)
  away=".taviko-kept-welcome.txt.$(owner_part 77 $((now - 3600)) node-two)"
  older=".taviko-kept-welcome.txt"
  running=".taviko-kept-welcome.txt.$(owner_part $$)"
  gone_nfo=".taviko-kept-welcome.nfo.$(owner_part "$(ended_pid)")"
  for name in "$away" "$older" "$running"; do printf 'kept txt\r\n' >"$dir/$name"; done
  printf 'kept nfo\r\n' >"$dir/$gone_nfo"
}

# run_in WHAT DIR [FAKETIME]: one run in DIR, its clock FAKETIME ahead.
run_in() {
  status=0
  if [ -n "${3:-}" ]; then
    # The files keep their own times (NO_FAKE_STAT): only the clock moves.
    (cd "$2" && NO_FAKE_STAT=1 LD_PRELOAD="$FAKETIME_LIB" FAKETIME="$3" exec "$TAVIKO") </dev/null \
      >"$WORK/$1.out" 2>"$WORK/$1.err" || status=$?
  else
    (cd "$2" && exec "$TAVIKO") </dev/null >"$WORK/$1.out" 2>"$WORK/$1.err" || status=$?
  fi
}

# Now: only the one of the run of this host that ended is settled (put
# back: its name is empty); the other host's, the older form's and the
# running run's stay as they were.
dir="$WORK/now"
setup "$dir"
run_in now "$dir"
check_eq "now: exit status" 0 "$status"
check_eq "now: the ended run's kept file is put back" "kept nfo" "$(tr -d '\r' <"$dir/welcome.nfo")"
check_eq "now: the others stay" "$(printf '%s\n' "$older" "$away" "$running" | LC_ALL=C sort)" \
  "$(kept_names "$dir")"
check_eq "now: the live .ANS is replaced" "one" "$(tr -d '\r' <"$dir/welcome.ans")"
check_eq "now: the live .TXT is back (no variant)" "live txt" "$(tr -d '\r' <"$dir/welcome.txt")"

# Twenty minutes on: the other host's and the older form's are settled
# too (removed: the name holds another file); the running run's still
# stays.
dir="$WORK/later"
setup "$dir"
run_in later "$dir" "+20m"
check_eq "later: exit status" 0 "$status"
check_eq "later: only the running run's kept file stays" "$running" "$(kept_names "$dir")"
check_eq "later: the live .TXT is its own" "live txt" "$(tr -d '\r' <"$dir/welcome.txt")"

# Two runs at once: the first's interpreter is slow on its second slot;
# the second starts in the middle (it keeps the first's new .ANS, leaves
# the first's kept .TXT alone) and its interpreter is killed. Neither
# loses a live file, neither takes the other's kept file, and the lines
# said are true ones.
dir="$WORK/pair"
mkdir -p "$dir"
write_config "$dir/TAVIKO.CFG" WELCOME ANS 1 TXT 1 N/A 0 N/A 0 N/A 0
printf 'old ans\r\n' >"$dir/welcome.ans"
printf 'old txt\r\n' >"$dir/welcome.txt"
printf 'ans one\r\n' >"$dir/welcome1.ans"
printf 'txt one\r\n' >"$dir/welcome1.txt"
cat >"$WORK/slow.sh" <<EOF
#!/bin/sh
case "\$*" in *TXT*) touch "$WORK/first-waits"; sleep 3 ;; esac
exec "$TAVIKO_COMMAND" "\$@"
EOF
cat >"$WORK/killed.sh" <<'EOF'
#!/bin/sh
kill -9 $$
EOF
chmod +x "$WORK/slow.sh" "$WORK/killed.sh"
(cd "$dir" && COMSPEC="$WORK/slow.sh" exec "$TAVIKO") </dev/null >/dev/null 2>"$WORK/first.err" &
first=$!
wait_until 20 test -e "$WORK/first-waits" || fail "pair: the first run never reached its slow copy"
during=$(kept_names "$dir")
(cd "$dir" && COMSPEC="$WORK/killed.sh" exec "$TAVIKO") </dev/null >/dev/null 2>"$WORK/second.err" \
  || fail "pair: the second run's exit status"
wait "$first" || fail "pair: the first run's exit status"
check_eq "pair: the first run's kept .TXT was there while it ran" 1 \
  "$(grep -c '^\.taviko-kept-welcome\.txt\.' <<<"$during" || true)"
check_eq "pair: the .ANS is the first run's new one" "ans one" "$(tr -d '\r' <"$dir/welcome.ans")"
check_eq "pair: the .TXT is the first run's new one" "txt one" "$(tr -d '\r' <"$dir/welcome.txt")"
check_eq "pair: nothing kept afterwards" "" "$(kept_names "$dir")"
check_eq "pair: the first run says nothing" "" "$(cat "$WORK/first.err")"
check_eq "pair: the second run says what it put back" \
  "taviko: WELCOME.ANS not replaced: the interpreter ended with status 137 (COPY WELCOME1.ANS WELCOME.ANS)
taviko: WELCOME.TXT not replaced: the interpreter ended with status 137 (COPY WELCOME1.TXT WELCOME.TXT)
taviko: WELCOME.ANS kept: its replacement failed (COPY WELCOME1.ANS WELCOME.ANS)" \
  "$(cat "$WORK/second.err")"

finish
