#!/usr/bin/env bash
# The DOS clock keeps running while a program made with the DOS start-up
# works in protected mode: the timer's interrupts are passed down to their
# real-mode handler. DOSTIME.EXE SPIN reads the time, works for about a
# second without calling DOS, and reads it again.
source "$(dirname "$0")/lib.sh"

install_programs
printf 'DOSTIME.EXE SPIN > SPIN.TXT\n' | dos_run
hundredths() {
  local h m s c
  IFS=':.' read -r h m s c <<<"$1"
  echo $(((10#$h * 3600 + 10#$m * 60 + 10#$s) * 100 + 10#$c))
}
mapfile -t times < <(tr -d '\r' <"$DRIVE/SPIN.TXT")
check_eq "two times" 2 "${#times[@]}"
if [ "${#times[@]}" -eq 2 ]; then
  elapsed=$(($(hundredths "${times[1]}") - $(hundredths "${times[0]}")))
  if [ "$elapsed" -ge 50 ]; then pass; else fail "the clock moved $elapsed hundredths: ${times[*]}"; fi
fi
finish
