#!/usr/bin/env bash
# What an interpreter does to the terminal, with scripted stand-ins at
# 80x25: output of two rows, a cursor left on row 25 (rows 1-24 scroll
# before the message), and a changed terminal size (the screen is blanked
# and the message written on the blank screen).
source "$(dirname "$0")/lib.sh"

dir="$WORK/run"
mkdir -p "$dir"
# Slots 1 and 2 in use, counts 0: the lines are COPY B1.GIF B.GIF and
# COPY B1.TXT B.TXT.
printf 'Taviko test\r\n1\r\nB\r\nGIF\r\n0\r\nTXT\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$dir/TAVIKO.CFG"

# stand_in BODY: an interpreter script; $1 is its argument text.
stand_in() {
  printf '#!/bin/bash\n%s\n' "$1" >"$WORK/stand-in.sh"
  chmod +x "$WORK/stand-in.sh"
}
# next_socket: ends the last tmux server and moves to a socket of its own,
# so that a new session never meets a server that is still going away.
sockets=0
next_socket() {
  tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
  sockets=$((sockets + 1))
  TMUX_SOCKET="taviko-e2e-$$-$sockets"
}
run() {
  next_socket
  tmux_run "$dir" env COMSPEC="$WORK/stand-in.sh" TMUX_SOCKET="$TMUX_SOCKET" "$TAVIKO"
}

# A quiet interpreter, for the frame as it stands.
stand_in ':'
run
check_eq "quiet: exit status" 0 "$(tmux_status)"
check_eq "quiet: row 15" "                           (B1.GIF copied to B.GIF)" "$(tmux_row 15)"
frame=$(tmux_screen | sed -n '1,12p')

# Two rows for slot 1, one for slot 2 over the second of them.
stand_in 'case "$1" in
  *GIF*) printf "first row of output\r\nsecond row, longer than the next\r\n" ;;
  *) printf "next\r\n" ;;
esac'
run
check_eq "two rows: row 15" "first row of output        (B1.GIF copied to B.GIF)" "$(tmux_row 15)"
check_eq "two rows: row 16" "nextnd row, longer than the(B1.TXT copied to B.TXT)" "$(tmux_row 16)"
check_eq "two rows: cursor at the end" "21 1" "$(tmux_cursor | cut -d' ' -f1,2)"

# The cursor left on row 25: rows 1-24 scroll up once before the message.
stand_in 'case "$1" in
  *GIF*) printf "\033[25;1Hbottom" ;;
esac'
run
check_eq "row 25: frame moved up one row" "$(printf '%s\n' "$frame" | sed -n '2,12p')" \
  "$(tmux_screen | sed -n '1,11p')"
check_eq "row 25: row 25 stays" "bottom" "$(tmux_row 25)"
check_eq "row 25: message on row 15" "                           (B1.GIF copied to B.GIF)" \
  "$(tmux_row 15)"
check_eq "row 25: row 16" "                           (B1.TXT copied to B.TXT)" "$(tmux_row 16)"

# A message longer than the 53 columns from column 28: the piece that does
# not fit in the rest of the row starts the next row.
long="$WORK/long"
mkdir -p "$long"
printf 'Taviko test\r\n1\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nGIF\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$long/TAVIKO.CFG"
stand_in ':'
next_socket
tmux_run "$long" env COMSPEC="$WORK/stand-in.sh" "$TAVIKO"
check_eq "long message: row 15" \
  "                           (ABCDEFGHIJKLMNOPQRSTUVWXYZ1.GIF copied to" "$(tmux_row 15)"
check_eq "long message: row 16" "ABCDEFGHIJKLMNOPQRSTUVWXYZ.GIF)" "$(tmux_row 16)"

# A changed terminal size: the screen is blanked, the message is written on
# the blank screen.
stand_in 'case "$1" in
  *GIF*) printf "before the change"
         tmux -L "$TMUX_SOCKET" resize-window -x 100 -y 30
         sleep 0.3 ;;
esac'
run
check_eq "size change: exit status" 0 "$(tmux_status)"
screen=$(tmux_screen)
check_eq "size change: row 15" "                           (B1.GIF copied to B.GIF)" \
  "$(printf '%s\n' "$screen" | sed -n '15p' | sed 's/ *$//')"
check_eq "size change: nothing else before it" "" \
  "$(printf '%s\n' "$screen" | sed -n '1,14p' | tr -d ' \n')"
finish
