#!/usr/bin/env bash
# What an interpreter does to the Windows console under wine, with a
# stand-in at 80x25: output of two rows (the message goes beside it, at the
# cursor the child left), and a cursor left on the last row (rows 1-24
# scroll before the message).
source "$(dirname "$0")/wine_lib.sh"
: "${TAVIKO_STAND_IN_EXE:?the path of the stand-in interpreter}"

dir="$WORK/run"
mkdir -p "$dir"
# Slots 1 and 2 in use, counts 0: the lines are COPY B1.GIF B.GIF and
# COPY B1.TXT B.TXT.
printf 'Taviko test\r\n1\r\nB\r\nGIF\r\n0\r\nTXT\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$dir/TAVIKO.CFG"
# COMSPEC is a DOS path: the stand-in's short (8.3) names, on drive Z:.
stand_in=$("$WINE" winepath -s "$TAVIKO_STAND_IN_EXE" 2>/dev/null | tr -d '\r')
stand_in="Z:${stand_in//\//\\}"

taviko=$(windows_path "$TAVIKO")

# run MODE: taviko.exe in tmux with the stand-in in MODE as COMSPEC. Wine
# takes ComSpec from its registry, so cmd.exe sets it and starts the run.
sockets=0
run() {
  tmux -L "$TMUX_SOCKET" kill-server >/dev/null 2>&1 || true
  sockets=$((sockets + 1))
  TMUX_SOCKET="taviko-e2e-$$-$sockets"
  tmux_run "$dir" env TAVIKO_STAND_IN="$1" timeout 60 "$WINE" cmd /c \
    "set COMSPEC=$stand_in&& $taviko"
}

run quiet
check_eq "quiet: exit status" 0 "$(tmux_status)"
check_eq "quiet: row 15" "                           (B1.GIF copied to B.GIF)" "$(tmux_row 15)"
# Trailing blanks aside: wine's console draws blank cells as it likes.
frame=$(tmux_screen | sed -n '1,12p' | sed 's/ *$//')

run rows
check_eq "two rows: row 15" "first row of output        (B1.GIF copied to B.GIF)" "$(tmux_row 15)"
check_eq "two rows: row 16" "nextnd row, longer than the(B1.TXT copied to B.TXT)" "$(tmux_row 16)"
check_eq "two rows: cursor at the end" "21 1" "$(tmux_cursor | cut -d' ' -f1,2)"

run bottom
check_eq "row 25: frame moved up one row" "$(printf '%s\n' "$frame" | sed -n '2,12p')" \
  "$(tmux_screen | sed -n '1,11p' | sed 's/ *$//')"
check_eq "row 25: row 25 stays" "bottom" "$(tmux_row 25)"
check_eq "row 25: message on row 15" "                           (B1.GIF copied to B.GIF)" \
  "$(tmux_row 15)"
check_eq "row 25: row 16" "                           (B1.TXT copied to B.TXT)" "$(tmux_row 16)"

finish
