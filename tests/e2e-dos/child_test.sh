#!/usr/bin/env bash
# What TAVIKO.EXE hands to the program named by COMSPEC, seen by PROBE.EXE
# in its place: the command tail "/C COPY source target" with its length
# byte, the user's own Ctrl-Break checking and int 1Bh, 23h and 24h vectors
# (the run's own handlers are put back only afterwards), and a copy of the
# environment. After the run all of it is as the user left it. Command
# lines of 124 bytes (a tail of 127, at the test's DOS time) and 123 bytes
# still run; one of 125 bytes runs nothing, and its message is written all
# the same. Without COMSPEC \COMMAND.COM of the
# current drive runs; a COMSPEC that names nothing copies nothing, every
# message is still written, and standard error says why.
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
cp "$PROBE_EXE" "$DRIVE/PROBE.EXE"
cp "$PROBE_EXE" "$DRIVE/COMMAND.COM"
long_base="C:\\$(printf 'X%.0s' {1..51})"
# Slot 1's line is 124 bytes for a chosen number of two digits (123 for one),
# slot 3's 123 bytes, slot 2's 125.
printf 'long lines\r\n1\r\n%s\r\nANS,99\r\nANSI,1\r\nANS,1\r\nN/A,0\r\nN/A,0\r\n' "$long_base" \
  >"$DRIVE/LONG.CFG"
{
  printf 'PROBE.EXE BREAK > USER.TXT\n'
  printf 'SET COMSPEC=C:\\PROBE.EXE\n'
  printf 'TAVIKO.EXE > RUN.TXT\n'
  printf 'TAVIKO.EXE LONG.CFG > LONG.TXT\n'
  printf 'SET COMSPEC=C:\\NOPE.COM\n'
  printf 'CLS\nTAVIKO.EXE > NOPE.TXT\nSCRDUMP.COM > NOPE.BIN\n'
  printf 'SET COMSPEC=\n'
  printf 'TAVIKO.EXE > DEFAULT.TXT\n'
  printf 'SET COMSPEC=Z:\\COMMAND.COM\n'
  printf 'PROBE.EXE > AFTER.TXT\n'
} | dos_run

state() { grep -E '^(BREAK|INT)' "$1" | tr -d '\r'; }
user_state=$(state "$DRIVE/USER.TXT")
check_eq "the user's Ctrl-Break checking is on" "BREAK=1" "$(echo "$user_state" | sed -n 1p)"
check_eq "after the run" "$user_state" "$(state "$DRIVE/AFTER.TXT")"

# One probe block of six lines per slot in use, before the slot's message.
run=$(tr -d '\r' <"$DRIVE/RUN.TXT")
for slot in "ANS 3" "TXT 3" "MSG 3" "NFO 2"; do
  read -r extension count <<<"$slot"
  message=$(echo "$run" | grep -E "^\(WELCOME[0-9]\.$extension copied to WELCOME\.$extension\)$" || true)
  [ -n "$message" ] || { fail ".$extension: no message"; continue; }
  chosen=${message#(WELCOME}
  chosen=${chosen%%.*}
  block=$(echo "$run" | grep -B6 -xF "$message" | sed -n 1,6p)
  line="COPY WELCOME$chosen.$extension WELCOME.$extension"
  check_eq ".$extension: command tail" "TAIL=$((3 + ${#line})):/C $line" "$(echo "$block" | sed -n 1p)"
  check_eq ".$extension: the child's break state and vectors" "$user_state" \
    "$(echo "$block" | grep -E '^(BREAK|INT)')"
  check_eq ".$extension: the child's environment" "COMSPEC=C:\\PROBE.EXE" \
    "$(echo "$block" | tail -n 1)"
done

long=$(tr -d '\r' <"$DRIVE/LONG.TXT")
joined=$(tr -d '\r\n' <"$DRIVE/LONG.TXT")
tails=$(echo "$long" | grep '^TAIL=' || true)
check_eq "two of the three long lines run" 2 "$(echo "$tails" | grep -c .)"
# Each number is found after the base's last X: a bare "1.ANS" would also
# match slot 1's "41.ANS".
for number in $(echo "$joined" | grep -oE 'X{51}[0-9]+\.ANS copied' | grep -oE '[0-9]+' | sort -u); do
  line="COPY ${long_base}$number.ANS $long_base.ANS"
  echo "a command line of ${#line} bytes"
  check_eq "a ${#line}-byte command line runs" "TAIL=$((3 + ${#line})):/C $line" \
    "$(echo "$tails" | grep -F "X$number.ANS " | sed -n 1p)"
done
# The message's pieces do not fit on one line: the fitting rule breaks it.
message="(${long_base}1.ANSI copied to $long_base.ANSI)"
if tr -d '\r\n' <"$DRIVE/LONG.TXT" | has_match -F "$message"; then
  pass
else
  fail "the 125-byte line's message is missing"
fi

for case in "NOPE 0" "DEFAULT 4"; do
  read -r name tails <<<"$case"
  output=$(tr -d '\r' <"$DRIVE/$name.TXT")
  check_eq "$name: messages" 4 "$(echo "$output" | grep -cE '^\(WELCOME[0-9]\.[A-Z]+ copied to WELCOME\.[A-Z]+\)$')"
  check_eq "$name: interpreters run" "$tails" "$(echo "$output" | grep -c '^TAIL=' || true)"
done
# With the stream redirected, what was given up is said on standard error,
# the console.
check_eq "NOPE: standard error on the console" \
  "$(pad "taviko: WELCOME.ANS not replaced: the interpreter C:\\NOPE.COM does not exist (CO" 80)" \
  "$(screen_row "$DRIVE/NOPE.BIN" 1)"
check_eq "no COMSPEC: none handed on" "COMSPEC=" \
  "$(tr -d '\r' <"$DRIVE/DEFAULT.TXT" | grep '^COMSPEC' | sort -u)"
finish
