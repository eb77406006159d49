#!/usr/bin/env bash
# The status table of the built executable in an 80x25 terminal under a
# frozen clock.
source "$(dirname "$0")/lib.sh"

needs_faketime

# show_at TIME DIR FIELD...: writes the configuration (one field per CR LF
# line) into DIR and runs taviko there in tmux under a clock frozen at TIME.
# Every run gets a tmux server of its own: a new session started right after
# kill-server on the same socket can meet the old server as it exits.
sessions=0
show_at() {
  local time=$1 dir=$2
  shift 2
  tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
  sessions=$((sessions + 1))
  TMUX_SOCKET="taviko-e2e-$$-$sessions"
  mkdir -p "$dir"
  printf '%s\r\n' "TAVIKO" "0" "$@" >"$dir/TAVIKO.CFG"
  tmux_run "$dir" env TZ=UTC FAKETIME="2026-12-23 $time" FAKETIME_NO_CACHE=1 \
    LD_PRELOAD=$FAKETIME_LIB COMSPEC=/nonexistent/command "$TAVIKO"
}

# check_rows WHAT FIRST_ROW EXPECTED_ROW...
check_rows() {
  local what=$1 row=$2
  shift 2
  local expected
  for expected in "$@"; do
    check_eq "$what, row $row" "$expected" "$(tmux_row "$row")"
    row=$((row + 1))
  done
}

show_at 10:30:15.25 "$WORK/example" LOGO GIF 3 ans 5 TXT 0 N/A 2.5 BMP -3
check_eq "exit status" 0 "$(tmux_status)"
check_rows "worked example" 1 \
  "┌──────────────────────────────────┐" \
  "│▒▒ TAVIKO v2.1 ▒▒ from MUNDRELL ▒▒│" \
  "└──────────────────────────────────┘" \
  "┌─────┬───────┬────────┐" \
  "│ Ext │ Avail │ Chosen │" \
  "├─────┼───────┼────────┤" \
  "│ GIF │ 3     │ 3      │" \
  "│ ANS │ 5     │ 2      │" \
  "│ TXT │ 0     │ 0      │" \
  "│ N/A │ 2.5   │ 3      │" \
  "│ BMP │-3     │-1      │" \
  "└─────┴───────┴────────┘"

# Slot 1 with a count of 100000000: the chosen number covers the border.
show_at 10:30:15.25 "$WORK/large" LOGO GIF 100000000 ans 5 TXT 0 N/A 2.5 BMP -3
check_rows "count 100000000" 7 \
  "│ GIF │ 1E+08 │ 7.87121E+07" \
  "│ ANS │ 5     │ 2      │"

# At midnight: the first three draws through counts of 10^7.
show_at 00:00:00 "$WORK/midnight" LOGO a 10000000 b 10000000 c 10000000 n/a 1 e -.5
check_rows "midnight" 7 \
  "│ A   │ 1E+07 │ 7641413" \
  "│ B   │ 1E+07 │ 3576428" \
  "│ C   │ 1E+07 │ 1068624" \
  "│ N/A │ 1     │ 1      │" \
  "│ E   │-.5    │ 0      │"

finish
