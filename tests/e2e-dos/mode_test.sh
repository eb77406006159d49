#!/usr/bin/env bash
# Display modes in DOSBox: a display found in a graphics mode is switched to
# text mode 3 and the run draws as usual; a child that switches to graphics
# gets the text mode set back (which blanks the display) before its slot's
# message is written on row 14 + k; a child that leaves the cursor on row 25
# makes rows 1 to 24 scroll up one line before the message is placed.
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
cp "$GRAPHICS_COM" "$DRIVE/GRAPHICS.COM"
cp "$ROW25_COM" "$DRIVE/ROW25.COM"
{
  printf 'GRAPHICS.COM\nTAVIKO.EXE\nSCRDUMP.COM > START.BIN\n'
  printf 'SET COMSPEC=C:\\GRAPHICS.COM\nTAVIKO.EXE\nSCRDUMP.COM > CHILD.BIN\n'
  printf 'SET COMSPEC=C:\\ROW25.COM\nTAVIKO.EXE\nSCRDUMP.COM > ROW25.BIN\n'
  printf 'SET COMSPEC=Z:\\COMMAND.COM\n'
} | dos_run

blank=$(pad "" 80)
start=$DRIVE/START.BIN
check_eq "graphics at the start: text mode" 3 "$(screen_mode "$start")"
check_eq "graphics at the start: row 5" "$(pad "$(cp437 '│ Ext │ Avail │ Chosen │')" 80)" \
  "$(screen_row "$start" 5)"
check_eq "graphics at the start: cursor" "21 1" "$(screen_cursor "$start")"

child=$DRIVE/CHILD.BIN
check_eq "graphics child: text mode again" 3 "$(screen_mode "$child")"
nfo=$(screen_row "$child" 19 | cut -b 28- | sed 's/ *$//')
if [[ "$nfo" =~ ^\(WELCOME[12]\.NFO\ copied\ to\ WELCOME\.NFO\)$ ]]; then
  pass
else
  fail "graphics child: row 19 from column 28 is [$nfo]"
fi
check_eq "graphics child: row 19 up to column 27" "$(pad "" 27)" "$(screen_row "$child" 19 | cut -b 1-27)"
for row in 1 5 14 15 16 18 20 25; do
  check_eq "graphics child: row $row blanked" "$blank" "$(screen_row "$child" "$row")"
done
check_eq "graphics child: cursor" "21 1" "$(screen_cursor "$child")"

# Four slots in use, four scrolls: the table's header row 5 is now row 1;
# slot k's message, written on row 14 + k, moved up once for every later
# slot (slot 3 is not in use).
scrolled=$DRIVE/ROW25.BIN
check_eq "row 25 child: row 1" "$(pad "$(cp437 '│ Ext │ Avail │ Chosen │')" 80)" \
  "$(screen_row "$scrolled" 1)"
for slot in "ANS 12" "TXT 14" "MSG 17" "NFO 19"; do
  read -r extension row <<<"$slot"
  text=$(screen_row "$scrolled" "$row" | cut -b 28- | sed 's/ *$//')
  if [[ "$text" =~ ^\(WELCOME[123]\.$extension\ copied\ to\ WELCOME\.$extension\)$ ]]; then
    pass
  else
    fail "row 25 child: row $row from column 28 is [$text]"
  fi
done
check_eq "row 25 child: row 25 untouched" "$blank" "$(screen_row "$scrolled" 25)"
check_eq "row 25 child: cursor" "21 1" "$(screen_cursor "$scrolled")"
finish
