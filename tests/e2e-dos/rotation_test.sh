#!/usr/bin/env bash
# The demo rotated by TAVIKO.EXE in DOSBox, through DOSBox's own
# COMMAND.COM as COMSPEC: after each of three runs every live file is its
# chosen variant byte for byte, the chosen number read from the screen.
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
for run in 1 2 3; do
  printf 'TAVIKO.EXE\nSCRDUMP.COM > SCREEN%s.BIN\nMD RUN%s\nCOPY WELCOME.* RUN%s > NUL\n' \
    "$run" "$run" "$run"
done | dos_run

# The table rows of the demo's slots in use: row, extension, variant count.
slots=("7 ans 3" "8 txt 3" "10 msg 3" "11 nfo 2")
for run in 1 2 3; do
  dump=$DRIVE/SCREEN$run.BIN
  [ -f "$dump" ] || { fail "run $run: no screen dump"; continue; }
  for slot in "${slots[@]}"; do
    read -r row extension count <<<"$slot"
    chosen=$(screen_row "$dump" "$row" | cut -b 16-23 | tr -d ' ')
    if ! [[ "$chosen" =~ ^[0-9]+$ ]] || [ "$chosen" -lt 1 ] || [ "$chosen" -gt "$count" ]; then
      fail "run $run, .$extension: chosen number [$chosen] is not a variant"
      continue
    fi
    live=$(find "$DRIVE/RUN$run" -maxdepth 1 -iname "welcome.$extension" | sed -n 1p)
    if [ -z "$live" ]; then
      fail "run $run: no live .$extension file"
      continue
    fi
    check_file_eq "run $run, .$extension is variant $chosen" "$DRIVE/welcome$chosen.$extension" "$live"
  done
  # Slot 3 is N/A: nothing of it was made.
  check_eq "run $run: no live file for the unused slot" "" \
    "$(find "$DRIVE/RUN$run" -maxdepth 1 -iname 'welcome.n*a' | sed -n 1p)"
done
finish
