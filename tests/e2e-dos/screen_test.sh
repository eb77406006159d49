#!/usr/bin/env bash
# The status screen of a run in DOSBox, from a dump of video memory: the
# frame and the filled table on rows 1 to 12, each copy message from column
# 28 of row 14 + k beside COMMAND.COM's output from column 1, the cursor on
# row 21, column 1, every cell with attribute 07h; on a colour display and
# on a monochrome one (video memory at B000h).
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs

h=$(printf '─%.0s' {1..34})
# expect_row DUMP ROW TEXT: the row holds TEXT (UTF-8), then blanks.
expect_row() { check_eq "$machine, row $2" "$(pad "$(cp437 "$3")" 80)" "$(screen_row "$1" "$2")"; }

check_screen() {
  local dump=$1
  expect_row "$dump" 1 "┌${h}┐"
  expect_row "$dump" 2 "│▒▒ TAVIKO v2.1 ▒▒ from MUNDRELL ▒▒│"
  expect_row "$dump" 3 "└${h}┘"
  expect_row "$dump" 4 "┌─────┬───────┬────────┐"
  expect_row "$dump" 5 "│ Ext │ Avail │ Chosen │"
  expect_row "$dump" 6 "├─────┼───────┼────────┤"
  expect_row "$dump" 12 "└─────┴───────┴────────┘"
  expect_row "$dump" 13 ""
  expect_row "$dump" 14 ""
  # Row 6 + k: extension, count and chosen number; row 14 + k: the message.
  local slot k extension count chosen message
  for slot in "1 ANS 3" "2 TXT 3" "3 N/A 0" "4 MSG 3" "5 NFO 2"; do
    read -r k extension count <<<"$slot"
    chosen=$(screen_row "$dump" $((6 + k)) | cut -b 16-23 | tr -d ' ')
    expect_row "$dump" $((6 + k)) "$(printf '│ %-3s │ %-5s │ %-6s │' "$extension" "$count" "$chosen")"
    [ "$extension" == "N/A" ] && continue
    message="(WELCOME$chosen.$extension copied to WELCOME.$extension)"
    check_eq "$machine, row $((14 + k)) from column 28" "$(pad "$message" 53)" \
      "$(screen_row "$dump" $((14 + k)) | cut -b 28-)"
    # COMMAND.COM's COPY names the file it copies from column 1 of the row.
    check_eq "$machine, row $((14 + k)) from column 1" " WELCOME$chosen.$extension" \
      "$(screen_row "$dump" $((14 + k)) | cut -b 1-13)"
  done
  check_eq "$machine, cursor" "21 1" "$(screen_cursor "$dump")"
  check_eq "$machine, attributes" "07" "$(screen_attributes "$dump")"
}

for machine in svga_s3 hercules; do
  rm -f "$DRIVE/SCREEN.BIN"
  # A screen full of other text first, as a board's batch file leaves it.
  printf 'CLS\nDIR /W\nDIR /W\nTAVIKO.EXE\nSCRDUMP.COM > SCREEN.BIN\n' | DOS_MACHINE=$machine dos_run
  if [ -f "$DRIVE/SCREEN.BIN" ]; then
    check_screen "$DRIVE/SCREEN.BIN"
  else
    fail "$machine: no screen dump"
  fi
done
finish
