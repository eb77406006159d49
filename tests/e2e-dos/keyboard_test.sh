#!/usr/bin/env bash
# KYBD: as the configuration in DOSBox: the fields are typed (KEYS.COM puts
# them into the keyboard buffer) and read from the DOS console; twelve commas
# and Enter are thirteen empty fields, so every slot is in use with count 0
# and chosen number 1.
source "$(dirname "$0")/lib.sh"

install_programs
cp "$KEYS_COM" "$DRIVE/KEYS.COM"
printf 'KEYS.COM ,,,,,,,,,,,,\nTAVIKO.EXE kybd: > KYBD.TXT\n' | dos_run

typed=$(tr -d '\r' <"$DRIVE/KYBD.TXT")
check_eq "no report" "" "$(echo "$typed" | grep '^Error' || true)"
check_eq "a message for every slot" 5 "$(echo "$typed" | grep -cxF '(1. copied to .)')"
finish
