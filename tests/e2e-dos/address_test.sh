#!/usr/bin/env bash
# The image lies above the first megabyte, where real mode cannot reach it:
# a program made with the DOS start-up finds no real-mode address for a
# text of its own nor for an EXEC block of its own (DEEP.EXE ADDRESS and
# EXEC say ABOVE and end with status 0), so no DOS call can be handed one.
source "$(dirname "$0")/lib.sh"

install_programs
cp "$DEEP_EXE" "$DRIVE/DEEP.EXE"
{
  for mode in ADDRESS EXEC; do
    printf 'DEEP.EXE %s > %.1s.TXT\nIF ERRORLEVEL 1 ECHO failed > %.1sERR.TXT\n' $mode $mode $mode
  done
} | dos_run
for mode in ADDRESS EXEC; do
  file=$DRIVE/${mode:0:1}
  check_eq "$mode: no real-mode address of the image" ABOVE "$(tr -d '\r\n' <"$file.TXT")"
  check_eq "$mode: exit status 0" "" "$(cat "${file}ERR.TXT" 2>/dev/null)"
done
finish
