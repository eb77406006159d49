#!/usr/bin/env bash
# KYBD: as the configuration, typed into a real terminal (tmux): the typed
# lines are echoed, Enter ends a record, Ctrl-Z ends the data at once.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
recording_interpreter

# start_keyboard_run: the executable with the tail KYBD:, once it is waiting
# for typed lines.
start_keyboard_run() {
  rm -f "$WORK/interpreter.log"
  tmux_start "$WORK" env COMSPEC="$WORK/interpreter.sh" INTERPRETER_LOG="$WORK/interpreter.log" \
    "$TAVIKO" KYBD:
  tmux_wait_for "Ext" 2 || true
  # The keyboard is open once the terminal's suspend key is off.
  local tty
  tty=$(tmux -L "$TMUX_SOCKET" display-message -p -t 0 '#{pane_tty}')
  wait_until 10 eval 'stty -F "$tty" -a 2>/dev/null | has_match "susp = <undef>"' || true
}

type_line() {
  tmux -L "$TMUX_SOCKET" send-keys -t 0 -l "$1"
  tmux -L "$TMUX_SOCKET" send-keys -t 0 Enter
}

report_line="Error accessing Specified file 'KYBD:' Please check"

# Thirteen records typed line by line.
start_keyboard_run
tmux -L "$TMUX_SOCKET" send-keys -t 0 -l "Typed"
if tmux_wait_for "Typed"; then pass; else fail "typed text is not echoed"; fi
tmux -L "$TMUX_SOCKET" send-keys -t 0 Enter
for line in 1 LOGO ANS,1 N/A,2 N/A,3 N/A,4 N/A,5; do type_line "$line"; done
if wait_until 20 tmux_ended; then pass; else fail "the run did not end after thirteen records"; fi
check_eq "typed configuration: exit status" 0 "$(tmux_status)"
if tmux_screen | has_match -F "$report_line"; then fail "typed configuration: report shown"; else pass; fi
copy_line=$(cat "$WORK/interpreter.log" 2>/dev/null || true)
if [[ "$copy_line" == "/C COPY LOGO1.ANS"* ]]; then pass; else fail "copy line [$copy_line]"; fi

# Ctrl-Z ends the data as soon as it is typed; the program is not suspended.
start_keyboard_run
type_line "Typed"
type_line "1"
tmux -L "$TMUX_SOCKET" send-keys -t 0 C-z
if wait_until 20 tmux_ended; then pass; else fail "Ctrl-Z did not end the data"; fi
check_eq "Ctrl-Z: exit status" 0 "$(tmux_status)"
if tmux_screen | has_match -F "$report_line"; then pass; else fail "Ctrl-Z: no report"; fi

# Ctrl-D at the start of a line ends the data as the end of a file does.
start_keyboard_run
type_line "Typed"
tmux -L "$TMUX_SOCKET" send-keys -t 0 C-d
if wait_until 20 tmux_ended; then pass; else fail "Ctrl-D did not end the data"; fi
if tmux_screen | has_match -F "$report_line"; then pass; else fail "Ctrl-D: no report"; fi

# Ended by SIGTERM or SIGHUP while it waits for typed lines: the terminal's
# input modes are as they were before the run.
for signal in TERM HUP; do
  tmux_start "$WORK" bash -c 'stty -a >before.txt; "$1" KYBD: & pid=$!; sleep 0.5
    kill -'"$signal"' $pid; wait $pid; stty -a >after.txt' modes "$TAVIKO"
  wait_until 20 tmux_ended || true
  if [ -s "$WORK/after.txt" ] && cmp -s "$WORK/before.txt" "$WORK/after.txt"; then
    pass
  else
    fail "$signal: input modes not put back: $(diff "$WORK/before.txt" "$WORK/after.txt" | tr '\n' ' ')"
  fi
  rm -f "$WORK/before.txt" "$WORK/after.txt"
done

finish
