#!/usr/bin/env bash
# A run whose configuration cannot be read: the frame, the two-line report,
# the end on row 21, exit status 0 -- on an 80x25 terminal and as a byte
# stream when standard output is redirected.
source "$(dirname "$0")/lib.sh"

first=" to see that it exists and contains the first Nine lines!"
mkdir "$WORK/empty"
cd "$WORK/empty"

# --- byte stream -----------------------------------------------------------
{
  frame_bytes
  report_bytes TAVIKO.CFG
} >"$WORK/expected.bin"
status=0
"$TAVIKO" >"$WORK/out.bin" </dev/null || status=$?
check_eq "exit status, redirected" 0 "$status"
check_file_eq "byte stream without a configuration" "$WORK/expected.bin" "$WORK/out.bin"

status=0
"$TAVIKO" my.cfg </dev/null | cat >"$WORK/pipe.bin" || status=$?
check_eq "exit status into a pipe" 0 "$status"
check_eq "a pipe names the upper-cased tail" \
  "Error accessing Specified file 'MY.CFG' Please check" \
  "$(sed -n 13p "$WORK/pipe.bin" | tr -d '\r')"

status=0
"$TAVIKO" >/dev/null 2>"$WORK/err.txt" || status=$?
check_eq "exit status into /dev/null" 0 "$status"
check_eq "the reason on standard error" \
  "taviko: TAVIKO.CFG cannot be read: the file does not exist" "$(cat "$WORK/err.txt")"

# A reader that has gone away: the run still ends normally.
{
  sleep 0.3
  status=0
  "$TAVIKO" </dev/null || status=$?
  echo "$status" >"$WORK/broken-pipe-status"
} | true
check_eq "exit status into a closed pipe" 0 "$(cat "$WORK/broken-pipe-status")"

long=$(rep 60 N)
{
  frame_bytes
  report_bytes $'\r\n'"$long"
} >"$WORK/expected-long.bin"
"$TAVIKO" "$long" >"$WORK/out-long.bin" </dev/null
check_file_eq "a 60-byte name moves to the next line in the stream" \
  "$WORK/expected-long.bin" "$WORK/out-long.bin"

# --- terminal --------------------------------------------------------------
frame_bytes | tr -d '\r' | iconv -f CP437 -t UTF-8 >"$WORK/frame.txt"

tmux_run "$WORK/empty" "$TAVIKO"
check_eq "exit status in a terminal" 0 "$(tmux_status)"
tmux_screen | sed -n 1,12p | sed 's/ *$//' >"$WORK/screen-frame.txt"
check_file_eq "the frame on rows 1 to 12" "$WORK/frame.txt" "$WORK/screen-frame.txt"
check_eq "row 13" "Error accessing Specified file 'TAVIKO.CFG' Please check" "$(tmux_row 13)"
check_eq "row 14" "$first" "$(tmux_row 14)"
check_eq "rows 15 to 25 are blank" "" "$(tmux_screen | sed -n 15,25p | tr -d ' \n')"
check_eq "cursor at row 21, column 1, visible" "21 1 1" "$(tmux_cursor)"
check_eq "terminal modes after the run" "1 1 0 24" "$(tmux_modes)"

tmux_run "$WORK/empty" "$TAVIKO" "$long"
check_eq "long name: row 13" "Error accessing Specified file '" "$(tmux_row 13)"
check_eq "long name: row 14" "$long' Please check" "$(tmux_row 14)"
check_eq "long name: row 15" "$first" "$(tmux_row 15)"
check_eq "long name: cursor" "21 1 1" "$(tmux_cursor)"

# Bytes of the name are shown as their code page 437 glyphs, the pictures of
# control bytes included; the stream gets them unchanged.
odd=$'a\x01\x7f\xe1\x1b'
tmux_run "$WORK/empty" "$TAVIKO" "$odd"
check_eq "glyphs of the name" "Error accessing Specified file 'A☺⌂ß←' Please check" \
  "$(tmux_row 13)"
"$TAVIKO" "$odd" </dev/null >"$WORK/odd.bin"
check_eq "raw bytes of the name in the stream" \
  "$(printf "Error accessing Specified file 'A\x01\x7f\xe1\x1b' Please check" | od -An -tx1)" \
  "$(sed -n 13p "$WORK/odd.bin" | tr -d '\r\n' | od -An -tx1)"

# A wider and taller terminal: its own size stands for 80x25.
TMUX_COLUMNS=100 TMUX_ROWS=30 tmux_run "$WORK/empty" "$TAVIKO" "$long"
check_eq "100 columns: the name fits on row 13" "Error accessing Specified file '$long" \
  "$(tmux_row 13)"
check_eq "100 columns: row 14" "' Please check" "$(tmux_row 14)"
check_eq "100 columns: row 15" "$first" "$(tmux_row 15)"
check_eq "100 columns: cursor" "21 1 1" "$(tmux_cursor)"
check_eq "100 columns: modes after the run" "1 1 0 29" "$(tmux_modes)"

finish
