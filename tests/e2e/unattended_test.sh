#!/usr/bin/env bash
# Runs as a scheduler starts them: no controlling terminal (setsid), input
# from /dev/null, a bare environment without COMSPEC (env -i). The run
# starts the taviko-command beside taviko and replaces every live file of
# the demo; a failure after the configuration is read is said on standard
# error, one line each, while the byte stream and the exit status stay as
# they are; a run where everything works writes nothing there.
source "$(dirname "$0")/lib.sh"
# The stream holds code page 437 bytes: match them as bytes.
export LC_ALL=C

# A copy of the demo next to copies of the programs, so that "beside the
# running taviko" is a directory of the test's own.
mkdir -p "$WORK/bin"
cp "$TAVIKO" "$WORK/bin/taviko"
cp "$TAVIKO_COMMAND" "$WORK/bin/taviko-command"

# unattended DIR ARGS...: one run in DIR as a scheduler starts it; standard
# output to $WORK/out.bin, standard error to $WORK/err.txt, status in $status.
unattended() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && timeout 20 setsid -w env -i "$@" >"$WORK/out.bin" 2>"$WORK/err.txt" </dev/null) ||
    status=$?
}

# picked DIR: "ext:n" for every live file, n the variant whose bytes it holds
# ("-" for none, "missing" when the live file is gone).
picked() {
  local dir=$1 ext variant found
  for ext in ans txt msg nfo; do
    found=missing
    if [ -e "$dir/welcome.$ext" ]; then
      found=-
      for variant in "$dir"/welcome[0-9]*."$ext"; do
        cmp -s "$dir/welcome.$ext" "$variant" && found=$(basename "$variant" | tr -dc 0-9)
      done
    fi
    printf '%s:%s ' "$ext" "$found"
  done
}

# 1. The demo, with no COMSPEC: every live file in use becomes a variant.
cp -R "$TAVIKO_SOURCE_DIR/demo/files" "$WORK/demo"
for ext in ans txt nfo; do printf 'old live' >"$WORK/demo/welcome.$ext"; done
unattended "$WORK/demo" "$WORK/bin/taviko"
check_eq "demo: exit status" 0 "$status"
result=$(picked "$WORK/demo")
if [[ "$result" =~ ^ans:[123]\ txt:[123]\ msg:[123]\ nfo:[12]\ $ ]]; then
  pass
else
  fail "demo: every live file in use is one of its variants: $result"
fi
check_eq "demo: messages" 4 "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o ' copied to ' | wc -l)"
check_eq "demo: the interpreter's own output" 4 \
  "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o '1 file(s) copied' | wc -l)"
check_eq "demo: nothing on standard error" "" "$(cat "$WORK/err.txt")"

# 2. A count larger than the variants present: the pick names a variant that
# does not exist. The stream is what it was without the line: the
# interpreter's complaint and the message; the exit status stays 0. A frozen
# clock makes the pick repeatable: the first run, with every variant there,
# tells which one it picks.
needs_faketime
faketime_lib=$FAKETIME_LIB
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
missing="$WORK/missing"
mkdir -p "$missing"
printf 'Taviko test\r\n1\r\nWELCOME\r\nANS\r\n5\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$missing/TAVIKO.CFG"
variants() { local n; for n in 1 2 3 4 5; do printf 'v%s' "$n" >"$missing/welcome$n.ans"; done; }
frozen_run() {
  unattended "$missing" LD_PRELOAD="$faketime_lib" FAKETIME_NO_CACHE=1 \
    FAKETIME="2026-03-01 12:00:00" ASAN_OPTIONS="$asan_options" "$WORK/bin/taviko"
}
variants
frozen_run
number=$(tr -d '\r\n' <"$WORK/out.bin" | sed -n 's/.*(WELCOME\([0-9]*\)\.ANS copied.*/\1/p')
check_eq "frozen: a pick was made" yes "$([ -n "$number" ] && echo yes || echo no)"
check_eq "frozen: nothing on standard error with every variant there" "" "$(cat "$WORK/err.txt")"
cp "$WORK/out.bin" "$WORK/all-there.bin"

rm "$missing/welcome$number.ans"
frozen_run
check_eq "missing variant: exit status" 0 "$status"
check_eq "missing variant: the live file is kept" yes \
  "$([ -e "$missing/welcome.ans" ] && echo yes || echo no)"
check_eq "missing variant: its lines on standard error" \
  "taviko: WELCOME.ANS not replaced: the interpreter ended with status 1 (COPY WELCOME$number.ANS WELCOME.ANS)
taviko: WELCOME.ANS kept: its replacement failed (COPY WELCOME$number.ANS WELCOME.ANS)" \
  "$(cat "$WORK/err.txt")"
check_eq "missing variant: the stream has the interpreter's complaint and the message" \
  "File not found - WELCOME$number.ANS        0 file(s) copied(WELCOME$number.ANS copied to WELCOME.ANS)" \
  "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o "File not found.*ANS)")"
check_eq "missing variant: the stream is that of a good run but for the interpreter's words" \
  "$(tr -d '\r\n' <"$WORK/all-there.bin" | sed 's/        1 file(s) copied//')" \
  "$(tr -d '\r\n' <"$WORK/out.bin" | sed "s/File not found - WELCOME$number.ANS        0 file(s) copied//")"

# On the screen's own terminal the line is not written: the screen stays as
# the run draws it.
rm -f "$missing/welcome.ans"
tmux_run "$missing" env LD_PRELOAD="$faketime_lib" FAKETIME_NO_CACHE=1 \
  FAKETIME="2026-03-01 12:00:00" ASAN_OPTIONS="$asan_options" "$WORK/bin/taviko"
check_eq "screen: exit status" 0 "$(tmux_status)"
check_eq "screen: no line on it" 0 "$(tmux_screen | grep -c 'taviko:' || true)"
check_eq "screen: the copy's row, the message from column 28" \
  "File not found - WELCOME$number.A(WELCOME$number.ANS copied to WELCOME.ANS)" "$(tmux_row 15)"

# 3. A read-only live file: the deletion is refused and so is the copy; two
# lines, the stream as always.
variants
printf 'kept' >"$missing/welcome.ans"
chmod a-w "$missing/welcome.ans"
frozen_run
chmod u+w "$missing/welcome.ans"
check_eq "read-only: exit status" 0 "$status"
check_eq "read-only: kept" kept "$(cat "$missing/welcome.ans")"
expected="taviko: WELCOME.ANS not deleted: C:${missing//\//\\}\\WELCOME.ANS is read-only or access to it is denied"
actual=$(sed -n 1p "$WORK/err.txt")
check_eq "read-only: the deletion's line (letter case aside)" "${expected,,}" "${actual,,}"
check_eq "read-only: the copy's line" \
  "taviko: WELCOME.ANS not replaced: the interpreter ended with status 1 (COPY WELCOME$number.ANS WELCOME.ANS)" \
  "$(sed -n 2p "$WORK/err.txt")"
check_eq "read-only: two lines" 2 "$(wc -l <"$WORK/err.txt")"
finish
