#!/usr/bin/env bash
# Configuration files read by the built executable, standard output
# redirected: a good file rotates with no report; a short, empty or faulty
# file, a missing one, devices that cannot be read and a file that gives no
# thirteen fields within 4 MiB give the report.
source "$(dirname "$0")/lib.sh"

cd "$WORK"

recording_interpreter

good=$'Reserved\r\n1\r\nLOGO\r\nANS,1\r\nN/A,2\r\nN/A,3\r\nN/A,4\r\nN/A,5\r\n'

# run NAME [TAIL...]: runs the executable, output to NAME.out.
run() {
  local name=$1
  shift
  rm -f "$INTERPRETER_LOG"
  status=0
  "$TAVIKO" "$@" >"$WORK/$name.out" </dev/null 2>"$WORK/$name.err" || status=$?
  check_eq "$name: exit status" 0 "$status"
}


# expect_report RUN CONFIG_NAME
expect_report() {
  local output
  output=$(LC_ALL=C tr -d '\000' <"$WORK/$1.out")
  local expected
  expected=$(report_bytes "$2")
  if [[ "$output" == *"$expected"* ]]; then pass; else fail "$1: no report naming '$2'"; fi
  if [ -e "$INTERPRETER_LOG" ]; then fail "$1: the interpreter ran"; else pass; fi
}

# expect_no_report RUN
expect_no_report() {
  if LC_ALL=C grep -q "Error accessing" "$WORK/$1.out"; then fail "$1: report shown"; else pass; fi
}

# A good file under the default name: no report, the one slot in use copied.
printf '%s' "$good" >TAVIKO.CFG
run good
expect_no_report good
# The base path and the extension of slot 1 reach the copy of its variant.
copy_line=$(cat "$INTERPRETER_LOG" 2>/dev/null || true)
if [[ "$copy_line" == "/C COPY LOGO1.ANS"* ]]; then pass; else fail "good: copy line [$copy_line]"; fi

# Whatever follows record 13 is never read.
printf '%s%s' "$good" $'&H100000000,"never closed\r\n1E39' >TRAILING.CFG
run trailing TRAILING.CFG
expect_no_report trailing

# A tail with blanks in front and lower-case letters names the file.
run tail "  trailing.cfg"
expect_no_report tail

# Twelve records: the thirteenth read fails.
printf '%s' "${good%,5$'\r\n'}" >SHORT.CFG
run short SHORT.CFG
expect_report short SHORT.CFG

# An empty file and one of blanks only.
: >EMPTY.CFG
run empty EMPTY.CFG
expect_report empty EMPTY.CFG
printf '      ' >BLANKS.CFG
run blanks BLANKS.CFG
expect_report blanks BLANKS.CFG

# A number that breaks the rules, in record 2 or in a count.
printf '%s' "${good/$'\r\n1\r\n'/$'\r\n1E39\r\n'}" >BADRES.CFG
run bad_reserved BADRES.CFG
expect_report bad_reserved BADRES.CFG
printf '%s' "${good/ANS,1/ANS,40000%}" >BADNUM.CFG
run bad_number BADNUM.CFG
expect_report bad_number BADNUM.CFG

# A Ctrl-Z before the last record ends the data.
printf '%s' "${good/N\/A,4/$'\x1a'N\/A,4}" >CTRLZ.CFG
run ctrl_z CTRLZ.CFG
expect_report ctrl_z CTRLZ.CFG

# The default name missing: the report names TAVIKO.CFG.
rm TAVIKO.CFG
run missing
expect_report missing TAVIKO.CFG

# Devices: those that cannot be read, a serial port that cannot be opened,
# and the keyboard of a run without a controlling terminal.
run screen scrn:
expect_report screen SCRN:
run pipe PIPE:
expect_report pipe PIPE:
export TAVIKO_COM1=/dev/null
run com1 "COM1:9600,N,8,1"
unset TAVIKO_COM1
expect_report com1 "COM1:9600,N,8,1"
status=0
setsid -w "$TAVIKO" KYBD: >"$WORK/keyboard.out" </dev/null 2>&1 || status=$?
check_eq "keyboard without a terminal: exit status" 0 "$status"
expect_report keyboard KYBD:

# A file that gives no thirteen fields within 4 MiB: a 1 TiB sparse file of
# NULs (read to its end, it would take the better part of an hour), and 5
# MiB of blanks. The fields of a good file 4 MiB on are no longer reached.
truncate -s 1T NULS.CFG
run nuls NULS.CFG
expect_report nuls NULS.CFG
check_eq "nuls: the reason on standard error" \
  "taviko: NULS.CFG holds no thirteen fields within its first 4 MiB (a run reads no further)" \
  "$(cat "$WORK/nuls.err")"
head -c $((5 << 20)) /dev/zero | tr '\0' ' ' >BLANKS5.CFG
printf '%s' "$good" >>BLANKS5.CFG
run blanks5 BLANKS5.CFG
expect_report blanks5 BLANKS5.CFG
rm -f NULS.CFG BLANKS5.CFG

finish
