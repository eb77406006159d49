#!/usr/bin/env bash
# TAVIKO_CHARSET=UTF-8: a redirected run's stream with every byte from 80h
# up as the UTF-8 form of its code page 437 character and LF line ends,
# everything else as before; without it, the stream stays in code page 437
# with CR LF line ends, byte for byte.
source "$(dirname "$0")/lib.sh"

needs iconv libc-bin

# A rotation whose picks do not depend on the clock (counts of 1 and 0) and
# whose names carry bytes from 80h up, so that the table, the copy lines
# and the messages all hold them.
mkdir -p "$WORK/run"
cd "$WORK/run"
printf '%s\r\n' "Gr$(printf '\x81')sse" 0 "M$(printf '\x8e')NU" "ANS,1" "N/A,1" "$(printf '\xe1')X,0" \
  "TXT,1" "N/A,0" >TAVIKO.CFG
recording_interpreter

# run NAME [ASSIGNMENT...]: a run with the output to NAME.out, in a bare
# environment plus the assignments.
run() {
  local name=$1
  shift
  rm -f "$INTERPRETER_LOG"
  status=0
  env -i COMSPEC="$COMSPEC" INTERPRETER_LOG="$INTERPRETER_LOG" "$@" "$TAVIKO" \
    >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null || status=$?
  check_eq "$name: exit status" 0 "$status"
}

run plain
frame_bytes >"$WORK/frame"
head -c "$(wc -c <"$WORK/frame")" "$WORK/plain.out" >"$WORK/plain.frame"
check_file_eq "plain: frame in code page 437" "$WORK/frame" "$WORK/plain.frame"
if LC_ALL=C grep -q "(M$(printf '\x8e')NU1.ANS copied to M$(printf '\x8e')NU.ANS)" "$WORK/plain.out"; then
  pass
else
  fail "plain: message not in code page 437"
fi

# The oracle: iconv's own code page 437 table, which maps bytes below 80h
# to themselves, and CR LF made LF.
LC_ALL=C iconv -f CP437 -t UTF-8 "$WORK/plain.out" | sed 's/\r$//' >"$WORK/expected"
check_eq "plain: every line ends in CR LF" "$(wc -l <"$WORK/plain.out")" \
  "$(LC_ALL=C grep -c $'\r$' "$WORK/plain.out")"
for value in UTF-8 utf-8 UTF8; do
  run "utf8-$value" TAVIKO_CHARSET=$value
  check_file_eq "TAVIKO_CHARSET=$value: the stream in UTF-8" "$WORK/expected" "$WORK/utf8-$value.out"
done
if grep -q "(MÄNU1.ANS copied to MÄNU.ANS)" "$WORK/utf8-UTF-8.out" &&
  grep -q "^ßX 0 \$" "$WORK/utf8-UTF-8.out"; then
  pass
else
  fail "UTF-8: message or table entry not as readable text"
fi
# The interpreter gets the names as written, in code page 437.
if LC_ALL=C grep -q "^/C COPY M$(printf '\x8e')NU1.ANS M$(printf '\x8e')NU.ANS\$" "$INTERPRETER_LOG"; then
  pass
else
  fail "UTF-8: the copy line changed: $(cat "$INTERPRETER_LOG")"
fi

for value in CP437 latin1 ""; do
  run "other-$value" TAVIKO_CHARSET=$value
  check_file_eq "TAVIKO_CHARSET=$value: byte for byte as without it" "$WORK/plain.out" "$WORK/other-$value.out"
done

# taviko-command, as the interpreter, writes its lines the same way.
mkdir "$WORK/real"
cd "$WORK/real"
printf '%s\r\n' x 0 WELCOME "ANS,1" "N/A,0" "N/A,0" "N/A,0" "N/A,0" >TAVIKO.CFG
echo one >welcome1.ans
env -i COMSPEC="$TAVIKO_COMMAND" TAVIKO_CHARSET=UTF-8 "$TAVIKO" >"$WORK/real.out" </dev/null
check_eq "UTF-8 with taviko-command: no carriage return" 0 "$(LC_ALL=C grep -c $'\r' "$WORK/real.out" || true)"
if grep -x "        1 file(s) copied" "$WORK/real.out" >/dev/null; then
  pass
else
  fail "UTF-8 with taviko-command: its COPY line is missing: $(cat "$WORK/real.out")"
fi
env -i COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >"$WORK/real-plain.out" </dev/null
if LC_ALL=C grep -x $'        1 file(s) copied\r' "$WORK/real-plain.out" >/dev/null; then
  pass
else
  fail "taviko-command without the option: its COPY line lost its CR LF"
fi

cd "$WORK/run"

# On a terminal the screen is the same with the option.
tmux_run "$WORK/run" env TAVIKO_CHARSET=UTF-8 "$TAVIKO"
check_eq "screen: title" "│▒▒ TAVIKO v2.1 ▒▒ from MUNDRELL ▒▒│" "$(tmux_row 2)"

finish
