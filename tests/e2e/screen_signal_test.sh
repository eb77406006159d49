#!/usr/bin/env bash
# A run ended by SIGTERM or SIGHUP while it waits for its configuration (read
# from the keyboard device, where nobody types) puts the terminal back:
# cursor visible, auto-wrap on, the whole screen scrolling, and the screen
# keeps what it showed.
source "$(dirname "$0")/lib.sh"

# wait_for_modes EXPECTED: waits (up to 5 s) until the pane's modes are EXPECTED.
modes_are() { [ "$(tmux_modes)" == "$1" ]; }
wait_for_modes() { wait_until 5 modes_are "$1"; }

mkdir "$WORK/dir"

# pane_modes: the input modes of the pane's terminal, as stty gives them.
pane_modes() {
  stty -g -F "$(tmux -L "$TMUX_SOCKET" display-message -p -t 0 '#{pane_tty}')"
}

for signal in TERM HUP; do
  tmux_start "$WORK/dir" bash -c 'stty -g >"$1"; shift; exec "$@"' modes \
    "$WORK/modes-before" "$TAVIKO" KYBD:
  pid=$(tmux_pid)
  if wait_for_modes "0 0 0 23"; then pass; else fail "$signal: modes while running: $(tmux_modes)"; fi
  check_eq "$signal: the frame is shown while it waits" "1" \
    "$(tmux_row 2 | grep -c 'TAVIKO v2.1')"
  if [ "$signal" == TERM ]; then
    tmux -L "$TMUX_SOCKET" send-keys -t 0 C-c 'C-\'
    sleep 0.3
    if kill -0 "$pid" 2>/dev/null; then pass; else fail "Ctrl+C or Ctrl+\\ ended the run"; fi
  fi
  kill -s "$signal" "$pid"
  tmux_wait
  check_eq "$signal: ended by the signal" "$((128 + $(kill -l "$signal")))" "$(tmux_status)"
  check_eq "$signal: terminal modes restored" "1 1 0 24" "$(tmux_modes)"
  check_eq "$signal: input modes restored" "$(cat "$WORK/modes-before")" "$(pane_modes)"
  check_eq "$signal: the screen keeps the frame" "1" "$(tmux_row 2 | grep -c 'TAVIKO v2.1')"
done

# Auto-wrap really works again: a long line typed after the run wraps.
tmux_start "$WORK/dir" bash -c '"$1" KYBD: & pid=$!; sleep 0.5; kill -TERM $pid; wait $pid
  printf "\n%s" "$(printf "w%.0s" $(seq 1 90))"; sleep 0.3' wrap "$TAVIKO"
tmux_wait
check_eq "a line after the run wraps at column 80" "wwwwwwwwww" \
  "$(tmux_screen | grep -x 'w\{10\}')"

finish
