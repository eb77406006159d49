#!/usr/bin/env bash
# A missing configuration in DOSBox: the report on rows 13 and 14 below the
# empty table, the cursor on row 21, nothing deleted, exit status 0, also
# when the program is given no more conventional memory than it loads in
# (its image and heap live above 1 MB; memory_test.sh has the fatal case of
# no memory there).
# Exit statuses are seen by IF ERRORLEVEL, one output file per check (DOSBox
# makes a redirection's file even when the IF does not hold).
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/welcome* "$DRIVE/"
install_programs
cp "$HOG_EXE" "$DRIVE/HOG.EXE"
{
  printf 'TAVIKO.EXE\nIF ERRORLEVEL 1 ECHO failed > NOCFG1.TXT\n'
  printf 'SCRDUMP.COM > REPORT.BIN\n'
  printf 'TAVIKO.EXE  my.cfg\nIF ERRORLEVEL 1 ECHO failed > MYCFG1.TXT\n'
  printf 'SCRDUMP.COM > MYCFG.BIN\n'
  # 16 paragraphs of memory beyond the load.
  printf 'HOG.EXE 16 TAVIKO.EXE > HOG.TXT\n'
  printf 'IF ERRORLEVEL 1 ECHO failed > HOG1.TXT\n'
} | dos_run

check_eq "no configuration: exit status below 1" "" "$(cat "$DRIVE/NOCFG1.TXT")"
check_eq "my.cfg: exit status below 1" "" "$(cat "$DRIVE/MYCFG1.TXT")"
check_eq "little memory: exit status below 1" "" "$(cat "$DRIVE/HOG1.TXT")"
tr -d '\r' <"$DRIVE/HOG.TXT" | has_match -F "Error accessing Specified file 'TAVIKO.CFG'" &&
  pass "little memory: the report" || fail "little memory: no report in the stream"

for case in "REPORT TAVIKO.CFG" "MYCFG MY.CFG"; do
  read -r dump name <<<"$case"
  file=$DRIVE/$dump.BIN
  check_eq "$name: row 12" "$(pad "$(cp437 '└─────┴───────┴────────┘')" 80)" "$(screen_row "$file" 12)"
  check_eq "$name: row 9, an empty table row" "$(pad "$(cp437 '│     │       │        │')" 80)" \
    "$(screen_row "$file" 9)"
  check_eq "$name: row 13" "$(pad "Error accessing Specified file '$name' Please check" 80)" \
    "$(screen_row "$file" 13)"
  check_eq "$name: row 14" "$(pad " to see that it exists and contains the first Nine lines!" 80)" \
    "$(screen_row "$file" 14)"
  check_eq "$name: row 15" "$(pad "" 80)" "$(screen_row "$file" 15)"
  check_eq "$name: cursor" "21 1" "$(screen_cursor "$file")"
done
for file in welcome.ans welcome.txt welcome.msg welcome.nfo; do
  check_file_eq "$file kept" "$TAVIKO_SOURCE_DIR/demo/files/$file" "$DRIVE/$file"
done
finish
