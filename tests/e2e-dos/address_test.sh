#!/usr/bin/env bash
# A program made with the DOS start-up that hands DOS a real-mode address
# of its own image (not one in the transfer buffer), in DS or in ES, is
# stopped before the call: the message on the console, exit status 255,
# nothing done, and DOS goes on.
source "$(dirname "$0")/lib.sh"

install_programs
cp "$DEEP_EXE" "$DRIVE/DEEP.EXE"
{
  for mode in ADDRESS EXEC; do
    printf 'CLS\nDEEP.EXE %s > %.1s.TXT\nIF ERRORLEVEL 255 ECHO fatal > %.1s255.TXT\n' $mode $mode $mode
    printf 'SCRDUMP.COM > %.1s.BIN\n' $mode
  done
  printf 'DOSTIME.EXE > AFTER.TXT\n'
} | dos_run
for case in "ADDRESS 4000" "EXEC 4B00"; do
  read -r mode ax <<<"$case"
  file=$DRIVE/${mode:0:1}
  if [ "$(tr -d '\r\n' <"$file.TXT")" = ABOVE ]; then
    echo "$mode: the image lies above what real mode reaches: no such address" >&2
    continue
  fi
  check_eq "$mode: exit status 255" "fatal" "$(tr -d '\r\n ' <"${file}255.TXT")"
  check_eq "$mode: nothing written" "" "$(cat "$file.TXT")"
  message=$(for row in $(seq 1 25); do screen_row "$file.BIN" "$row"; echo; done |
    grep -c "int 21h AX=${ax}h handed an address in the program" || true)
  check_eq "$mode: the message" 1 "$message"
done
check_eq "a program runs after them" 1 "$(grep -c ':' "$DRIVE/AFTER.TXT")"
finish
