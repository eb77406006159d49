#!/usr/bin/env bash
# A program made with the DOS start-up whose stack runs out ends with
# "Stack exhausted" and exit status 255, and DOS goes on.
source "$(dirname "$0")/lib.sh"

install_programs
cp "$DEEP_EXE" "$DRIVE/DEEP.EXE"
{
  printf 'CLS\nDEEP.EXE\nIF ERRORLEVEL 255 ECHO fatal > DEEP255.TXT\n'
  printf 'SCRDUMP.COM > SCREEN.BIN\nDOSTIME.EXE > AFTER.TXT\n'
} | dos_run
check_eq "exit status 255" "fatal" "$(tr -d '\r\n ' <"$DRIVE/DEEP255.TXT")"
message=$(for row in $(seq 1 25); do screen_row "$DRIVE/SCREEN.BIN" "$row"; echo; done | grep -c 'Stack exhausted')
check_eq "the message" 1 "$message"
check_eq "a program runs after it" 1 "$(grep -c ':' "$DRIVE/AFTER.TXT")"
finish
