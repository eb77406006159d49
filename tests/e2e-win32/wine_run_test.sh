#!/usr/bin/env bash
# taviko.exe under wine: the byte stream with standard output redirected
# (a missing configuration, a rotation through wine's cmd.exe) and the
# screen of the Windows console on an 80x25 terminal.
source "$(dirname "$0")/wine_lib.sh"
# wine: the program under wine, never waiting on a terminal that is not there.
wine() { timeout 60 "$WINE" "$TAVIKO" "$@"; }

first=" to see that it exists and contains the first Nine lines!"
mkdir "$WORK/empty"
cd "$WORK/empty"

# --- byte stream without a configuration ----------------------------------
{
  frame_bytes
  report_bytes TAVIKO.CFG
} >"$WORK/expected.bin"
status=0
wine >"$WORK/out.bin" </dev/null || status=$?
check_eq "exit status, redirected" 0 "$status"
check_file_eq "byte stream without a configuration" "$WORK/expected.bin" "$WORK/out.bin"

{
  frame_bytes
  report_bytes MY.CFG
} >"$WORK/expected-tail.bin"
wine my.cfg >"$WORK/out-tail.bin" </dev/null || true
check_file_eq "the command tail names the configuration" "$WORK/expected-tail.bin" \
  "$WORK/out-tail.bin"

# --- a rotation through the command interpreter ---------------------------
mkdir "$WORK/rot"
cd "$WORK/rot"
printf 'T\r\n1\r\nLOGO\r\nTXT\r\n1\r\nN/A\r\n0\r\nGIF\r\n1\r\nN/A\r\n0\r\nN/A\r\n0\r\n' >TAVIKO.CFG
printf 'old text' >logo.txt
printf 'old gif' >LOGO.GIF
printf 'text one' >logo1.txt
printf 'gif one' >'LOGO1.GIF'
wine >"$WORK/rot.bin" </dev/null || true
check_eq "live text file" "text one" "$(cat logo.txt 2>/dev/null || cat LOGO.TXT 2>/dev/null)"
check_eq "live gif file" "gif one" "$(cat LOGO.GIF 2>/dev/null)"
check_eq "variants kept" "text one gif one" "$(cat logo1.txt) $(cat LOGO1.GIF)"
tr -d '\r' <"$WORK/rot.bin" >"$WORK/rot.txt"
check_eq "table rows" "TXT 1 |N/A 0 |GIF 1 |N/A 0 |N/A 0 " \
  "$(sed -n 13,17p "$WORK/rot.txt" | paste -sd '|')"
check_eq "copy lines" "2" "$(grep -c '^(LOGO1\.\(TXT\|GIF\) copied to LOGO\.\(TXT\|GIF\))$' \
  "$WORK/rot.txt")"

# --- the console on a terminal ---------------------------------------------
frame_bytes | tr -d '\r' | iconv -f CP437 -t UTF-8 >"$WORK/frame.txt"
tmux_run "$WORK/empty" timeout 60 "$WINE" "$TAVIKO"
check_eq "exit status in a terminal" 0 "$(tmux_status)"
tmux_screen | sed -n 1,12p | sed 's/ *$//' >"$WORK/screen-frame.txt"
check_file_eq "the frame on rows 1 to 12" "$WORK/frame.txt" "$WORK/screen-frame.txt"
check_eq "row 13" "Error accessing Specified file 'TAVIKO.CFG' Please check" "$(tmux_row 13)"
check_eq "row 14" "$first" "$(tmux_row 14)"
check_eq "rows 15 to 20 are blank" "" "$(tmux_screen | sed -n 15,20p | tr -d ' \n')"
check_eq "cursor at row 21, column 1" "21 1" "$(tmux_cursor | cut -d' ' -f1,2)"

rm -f "$WORK/rot/logo.txt" "$WORK/rot/LOGO.TXT"  # the copy made LOGO.TXT
printf 'old text' >"$WORK/rot/logo.txt"
printf 'old gif' >"$WORK/rot/LOGO.GIF"
tmux_run "$WORK/rot" timeout 60 "$WINE" "$TAVIKO"
check_eq "rotation on screen: table row 7" "│ TXT │ 1     │ 1      │" "$(tmux_row 7)"
check_eq "rotation on screen: table row 9" "│ GIF │ 1     │ 1      │" "$(tmux_row 9)"
check_eq "rotation on screen: copy messages" "2" \
  "$(tmux_screen | sed -n 15,20p | grep -c '(LOGO1\.\(TXT\|GIF\) copied to LOGO\.\(TXT\|GIF\))')"
check_eq "rotation on screen: cursor" "21 1" "$(tmux_cursor | cut -d' ' -f1,2)"
check_eq "rotation on screen: live files" "text one gif one" \
  "$(cat "$WORK/rot/"{logo,LOGO}.{txt,TXT} 2>/dev/null) $(cat "$WORK/rot/LOGO.GIF")"

finish
