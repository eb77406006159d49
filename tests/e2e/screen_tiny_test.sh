#!/usr/bin/env bash
# Terminals far below 80x25, down to one row: the run still completes (the
# copy is made, exit status 0) and the terminal is put back.
source "$(dirname "$0")/lib.sh"

dir="$WORK/run"
mkdir -p "$dir"
printf 'Taviko test\r\n1\r\nB\r\nGIF\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$dir/TAVIKO.CFG"
recording_interpreter

for size in 80x1 1x1 10x2 20x3; do
  rm -f "$INTERPRETER_LOG"
  TMUX_COLUMNS=${size%x*} TMUX_ROWS=${size#*x} tmux_run "$dir" "$TAVIKO"
  rows=${size#*x}
  check_eq "$size: exit status" 0 "$(tmux_status)"
  check_eq "$size: the copy" "/C COPY B1.GIF B.GIF" "$(cat "$INTERPRETER_LOG" 2>/dev/null)"
  bottom=$((rows > 1 ? rows - 1 : 0))
  check_eq "$size: modes back" "1 1 0 $bottom" "$(tmux_modes)"
done

finish
