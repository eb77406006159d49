#!/usr/bin/env bash
# taviko.exe under wine with KYBD: as its configuration, typed into the
# Windows console on a real terminal (tmux): Ctrl+C does nothing, Enter ends
# a record, the echo is taken off the screen again, the rotation runs.
source "$(dirname "$0")/wine_lib.sh"

mkdir "$WORK/kb"
printf 'old' >"$WORK/kb/LIVE.TXT"
printf 'variant one' >"$WORK/kb/LIVE1.TXT"
live_dir=$(windows_path "$WORK/kb")

# The terminal must stay the foreground of the pane for wine's console to
# read it: no process group of timeout's own.
tmux_start "$WORK/kb" timeout --foreground 60 "$WINE" "$TAVIKO" KYBD:
if tmux_wait_for "Chosen" 30; then pass; else fail "the status frame is drawn"; fi
sleep 1
tmux -L "$TMUX_SOCKET" send-keys -t 0 C-c
sleep 0.3
tmux -L "$TMUX_SOCKET" send-keys -t 0 'Typed'
if tmux_wait_for "Typed" 30; then pass; else fail "the typing is echoed"; fi
check_eq "the echo starts at row 13" "Typed" "$(tmux_row 13)"
tmux -L "$TMUX_SOCKET" send-keys -t 0 Enter 1 Enter "$live_dir\\LIVE" Enter TXT Enter 1 Enter
for slot in 2 3 4 5; do tmux -L "$TMUX_SOCKET" send-keys -t 0 N/A Enter 0 Enter; done
tmux_wait
check_eq "exit status after Ctrl+C and the typed configuration" 0 "$(tmux_status)"
check_eq "the echo is gone" "" "$(tmux_screen | sed -n 13,14p | tr -d ' \n')"
check_eq "table row" "│ TXT │ 1     │ 1      │" "$(tmux_row 7)"
check_eq "the live file is the variant" "variant one" "$(cat "$WORK/kb/LIVE.TXT" 2>/dev/null)"

finish
