#!/usr/bin/env bash
# Deleting by a wildcard among 100,000 files reads the directory once: the
# run ends in moments and leaves only what the pattern does not select.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/c/big"
(cd "$WORK/c/big" && seq -f 'file%06g.dat' 1 100000 | xargs touch && touch keep.txt "long name.dat")
printf '%s\r\n' reserved 0 'C:\BIG\*' DAT 1 N/A 1 N/A 1 N/A 1 N/A 1 >"$WORK/c/taviko.cfg"

status=0
(cd "$WORK/c" && env -u COMSPEC TAVIKO_DRIVES="C=$WORK/c" timeout 120 "$TAVIKO" >"$WORK/out.bin" \
  </dev/null) || status=$?
check_eq "exit status" 0 "$status"
check_eq "what is left" "keep.txt" "$(ls -A "$WORK/c/big" | tr '\n' ' ' | sed 's/ $//')"
finish
