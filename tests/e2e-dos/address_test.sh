#!/usr/bin/env bash
# A program made with the DOS start-up that hands DOS a real-mode address
# of its own image (not one in the transfer buffer) is stopped before the
# call: the message on the console, exit status 255, nothing written, and
# DOS goes on.
source "$(dirname "$0")/lib.sh"

install_programs
cp "$DEEP_EXE" "$DRIVE/DEEP.EXE"
{
  printf 'CLS\nDEEP.EXE ADDRESS > OUT.TXT\nIF ERRORLEVEL 255 ECHO fatal > DEEP255.TXT\n'
  printf 'SCRDUMP.COM > SCREEN.BIN\nDOSTIME.EXE > AFTER.TXT\n'
} | dos_run
if [ "$(tr -d '\r\n' <"$DRIVE/OUT.TXT")" = ABOVE ]; then
  echo "the image lies above what real mode reaches: no such address" >&2
else
  check_eq "exit status 255" "fatal" "$(tr -d '\r\n ' <"$DRIVE/DEEP255.TXT")"
  check_eq "nothing written" "" "$(cat "$DRIVE/OUT.TXT")"
  message=$(for row in $(seq 1 25); do screen_row "$DRIVE/SCREEN.BIN" "$row"; echo; done |
    grep -c 'int 21h AX=4000h handed an address in the program')
  check_eq "the message" 1 "$message"
fi
check_eq "a program runs after it" 1 "$(grep -c ':' "$DRIVE/AFTER.TXT")"
finish
