#!/usr/bin/env bash
# The runtime's CMOVcc emulation on DOSBox's 386, which lacks the
# instruction: CMOVTEST.EXE runs it in every condition and operand form.
source "$(dirname "$0")/lib.sh"

cp "$CMOVTEST_EXE" "$DRIVE/CMOVTEST.EXE"
printf 'CMOVTEST.EXE > CMOV.TXT\nIF ERRORLEVEL 1 ECHO failed > FAILED.TXT\n' | dos_run
cat "$DRIVE/CMOV.TXT"
check_eq "summary" "121 checks, 0 failed" "$(tr -d '\r' <"$DRIVE/CMOV.TXT" | tail -n 1)"
check_eq "exit status 0" "" "$(cat "$DRIVE/FAILED.TXT")"
finish
