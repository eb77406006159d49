#!/usr/bin/env bash
# Deleting by a wildcard among 100,000 files reads the directory once: the
# run ends in moments, while the interpreter runs only what the pattern does
# not select is left, and as nothing replaces the files they all come back.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/c/big"
(cd "$WORK/c/big" && seq -f 'file%06g.dat' 1 100000 | xargs touch && touch keep.txt "long name.dat")
printf '%s\r\n' reserved 0 'C:\BIG\*' DAT 1 N/A 1 N/A 1 N/A 1 N/A 1 >"$WORK/c/taviko.cfg"
printf '%s\n' '#!/bin/sh' \
  "[ -e '$WORK/left' ] || ls -A '$WORK/c/big' | grep -v '^\\.taviko-kept-' >'$WORK/left'" \
  >"$WORK/interpreter.sh"
chmod +x "$WORK/interpreter.sh"

status=0
(cd "$WORK/c" && env COMSPEC="$WORK/interpreter.sh" TAVIKO_DRIVES="C=$WORK/c" timeout 120 "$TAVIKO" \
  >"$WORK/out.bin" 2>"$WORK/err.txt" </dev/null) || status=$?
check_eq "exit status" 0 "$status"
check_eq "what is left while the interpreter runs" "keep.txt" "$(tr '\n' ' ' <"$WORK/left" | sed 's/ $//')"
check_eq "what is there afterwards" 100002 "$(ls -A "$WORK/c/big" | wc -l)"
check_eq "nothing kept afterwards" 0 "$(ls -A "$WORK/c/big" | grep -c '^\.taviko' || true)"
finish
