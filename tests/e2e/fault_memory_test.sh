#!/usr/bin/env bash
# Memory running out at every point of a run: an LD_PRELOAD shim makes
# malloc fail after N calls, for every N from 1 up to a whole run. A run
# ends with 255 and its own fatal message ("Out of memory in memory
# management") while it is starting, with 0 once the configuration is
# being read (the report) or the files rotated (failures ignored); it never
# aborts, and the terminal is always put back.
source "$(dirname "$0")/lib.sh"

: "${TAVIKO_FAIL_MALLOC:?the path of the allocation-failing shim}"
if ldd "$TAVIKO" | has_match 'libasan\|libtsan'; then
  echo "SKIP: a sanitizer's allocator is in the way of the shim"
  exit 0
fi

dir="$WORK/run"
mkdir -p "$dir"
printf 'r\r\n1\r\nLOGO\r\nTXT\r\n1\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' >"$dir/TAVIKO.CFG"
printf 'variant' >"$dir/logo1.txt"
# The interpreter is started with the shim too; a stand-in that needs no
# allocation of its own keeps the count to the run's.
export COMSPEC=/bin/true
message="Out of memory in memory management"

# limited N COMMAND...: COMMAND with malloc failing after N calls.
limited() {
  local n=$1
  shift
  TAVIKO_FAIL_MALLOC_AFTER=$n LD_PRELOAD="$TAVIKO_FAIL_MALLOC" "$@"
}

# Redirected output: every N, until the run is the same as one with memory
# enough.
cd "$dir"
"$TAVIKO" </dev/null >"$WORK/whole" 2>&1
fatal=0 completed=0 bad=0 n=1 last_fatal=0
while [ "$n" -le 5000 ]; do
  status=0
  limited "$n" "$TAVIKO" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  if [ "$status" -eq 255 ] && grep -q "^$message"$'\r$' "$WORK/out" && [ ! -s "$WORK/err" ]; then
    fatal=$((fatal + 1))
    last_fatal=$n
  elif [ "$status" -eq 0 ] && [ ! -s "$WORK/err" ]; then
    completed=$((completed + 1))
    cmp -s "$WORK/out" "$WORK/whole" && break
  else
    bad=$((bad + 1))
    [ "$bad" -le 3 ] && fail "N=$n: status $status, $(tail -c 80 "$WORK/out" | cat -v) $(cat "$WORK/err")"
  fi
  n=$((n + 1))
done
echo "stream: $fatal fatal, $completed completed, $bad bad, whole run at N=$n"
check_eq "stream: every run ends with 0 or 255 and its message" 0 "$bad"
[ "$fatal" -gt 0 ] && pass || fail "no run met the shortage while starting"
[ "$n" -le 5000 ] && pass || fail "no run with memory enough"

# The console, in tmux: the same for every N up to the last fatal one and
# a few past it, input from /dev/null (no key wait); the terminal's modes
# are compared after each run.
cat >"$WORK/sweep.sh" <<SCRIPT
before=\$(stty -g)
for n in \$(seq 1 $((last_fatal + 20))); do
  status=0
  TAVIKO_FAIL_MALLOC_AFTER=\$n LD_PRELOAD=$(printf %q "$TAVIKO_FAIL_MALLOC") \
    $(printf %q "$TAVIKO") </dev/null 2>>$(printf %q "$WORK/console-err") || status=\$?
  [ "\$(stty -g)" = "\$before" ] || echo "\$n modes" >>$(printf %q "$WORK/console-bad")
  case \$status in 0|255) ;; *) echo "\$n status \$status" >>$(printf %q "$WORK/console-bad") ;; esac
  echo "\$n \$status" >>$(printf %q "$WORK/console-status")
done
SCRIPT
tmux_start "$dir" bash "$WORK/sweep.sh"
wait_until 120 tmux_ended && pass || fail "console: the sweep did not end in 2 minutes"
check_eq "console: every run ends with 0 or 255, modes back" "" \
  "$(head -3 "$WORK/console-bad" 2>/dev/null)"
check_eq "console: nothing on standard error" "" "$(head -c 200 "$WORK/console-err" 2>/dev/null)"
check_eq "console: display modes back" "1 1 0 24" "$(tmux_modes)"

# A fatal shortage on a terminal with the keyboard, in the last step it can
# meet (the configuration's name, after the frame; this one is too long to
# be kept without an allocation): the message, the key wait, 255, the
# terminal as it was. The count differs a little from the runs above (the
# environment is copied), so N goes down from past the last fatal one until
# a run meets it.
mkdir -p "$dir/SETTINGS"
cp "$dir/TAVIKO.CFG" "$dir/SETTINGS/ROTATION.CFG"
n=$(($(awk '$2 == 255 { n = $1 } END { print n }' "$WORK/console-status") + 20))
prompted=no
for try in $(seq 1 60); do
  tmux_start "$dir" env TAVIKO_FAIL_MALLOC_AFTER=$n LD_PRELOAD="$TAVIKO_FAIL_MALLOC" "$TAVIKO" \
    'SETTINGS\ROTATION.CFG'
  for i in $(seq 1 40); do
    tmux_screen | has_match 'Press any key to return to system' && prompted=yes && break
    [ -s "$WORK/tmux-status" ] && break
    sleep 0.05
  done
  [ "$prompted" = yes ] && break
  n=$((n - 1))
done
check_eq "key wait: reached at some N" yes "$prompted"
screen=$(tmux_screen)
check_eq "key wait: message" "$message" "$(grep -x "$message" <<<"$screen")"
tmux -L "$TMUX_SOCKET" send-keys -t 0 x
tmux_wait
check_eq "key wait: exit status" 255 "$(tmux_status)"
check_eq "key wait: display modes back" "1 1 0 24" "$(tmux_modes)"

# Address space: ulimit -v in 8 KiB steps, from where the loader cannot
# even start the program (127, or 139 where the loader itself faults) up to
# a whole run. Memory so short that the
# runtime cannot make the exception of its running out ends in the fatal
# path too: only 127 (below the loader's floor), 255 with the message, or
# a whole run (0).
cd "$dir"
kb=1024 floor=none statuses="" bad_v=0
while [ "$kb" -le 65536 ]; do
  status=0
  (ulimit -v "$kb" && exec "$TAVIKO" </dev/null >"$WORK/v-out" 2>"$WORK/v-err") 2>/dev/null ||
    status=$?
  case $status in
    # Lower still, the dynamic loader itself dies of a fault before it can
    # say so (139): it never reached the program either.
    127 | 139) [ "$floor" = none ] || { bad_v=$((bad_v + 1)) && fail "ulimit -v $kb: $status above the floor"; } ;;
    255)
      floor=${floor/none/$kb}
      grep -q "^$message"$'\r$' "$WORK/v-out" ||
        { bad_v=$((bad_v + 1)) && fail "ulimit -v $kb: 255 without the message"; }
      ;;
    0) floor=${floor/none/$kb} && break ;;
    *) bad_v=$((bad_v + 1)) && fail "ulimit -v $kb: status $status, $(head -c 100 "$WORK/v-err")" ;;
  esac
  statuses="$statuses $status"
  kb=$((kb + 8))
done
echo "ulimit -v: loader's floor at ${floor} KiB, a whole run at $kb KiB"
check_eq "ulimit -v: only 127 below the floor, then 255 or 0" 0 "$bad_v"
check_eq "ulimit -v: a whole run at last" 0 "$status"

finish
