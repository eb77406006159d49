#!/usr/bin/env bash
# The status screen of a run in DOSBox, from a dump of video memory: the
# frame and the filled table on rows 1 to 12, each copy message from column
# 28 of row 14 + k beside COMMAND.COM's output from column 1, the cursor on
# row 21, column 1, every cell with attribute 07h.
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
# A screen full of other text first, as a board's batch file leaves it.
printf 'CLS\nDIR /W\nDIR /W\nTAVIKO.EXE\nSCRDUMP.COM > SCREEN.BIN\n' | dos_run
dump=$DRIVE/SCREEN.BIN
[ -f "$dump" ] || { fail "no screen dump"; finish; }

h=$(printf '─%.0s' {1..34})
expect_row() { check_eq "row $1" "$(pad "$(cp437 "$2")" 80)" "$(screen_row "$dump" "$1")"; }
expect_row 1 "┌${h}┐"
expect_row 2 "│▒▒ TAVIKO v2.1 ▒▒ from MUNDRELL ▒▒│"
expect_row 3 "└${h}┘"
expect_row 4 "┌─────┬───────┬────────┐"
expect_row 5 "│ Ext │ Avail │ Chosen │"
expect_row 6 "├─────┼───────┼────────┤"
expect_row 12 "└─────┴───────┴────────┘"
expect_row 13 ""
expect_row 14 ""

# Row 6 + k: extension, count and chosen number; row 14 + k: the message.
slots=("1 ANS 3" "2 TXT 3" "3 N/A 0" "4 MSG 3" "5 NFO 2")
for slot in "${slots[@]}"; do
  read -r k extension count <<<"$slot"
  row=$(screen_row "$dump" $((6 + k)))
  chosen=$(printf '%s' "$row" | cut -b 16-23 | tr -d ' ')
  expect_row $((6 + k)) "$(printf '│ %-3s │ %-5s │ %-6s │' "$extension" "$count" "$chosen")"
  [ "$extension" == "N/A" ] && continue
  message="(WELCOME$chosen.$extension copied to WELCOME.$extension)"
  check_eq "row $((14 + k)) from column 28" "$(pad "$message" 53)" \
    "$(screen_row "$dump" $((14 + k)) | cut -b 28-)"
  # COMMAND.COM's COPY names the file it copies from column 1 of the row.
  check_eq "row $((14 + k)) from column 1" " WELCOME$chosen.$extension" \
    "$(screen_row "$dump" $((14 + k)) | cut -b 1-13)"
done
check_eq "cursor" "21 1" "$(screen_cursor "$dump")"
check_eq "attributes" "07" "$(screen_attributes "$dump")"
finish
