#!/usr/bin/env bash
# The rotator and the interpreter it starts, with a scripted stand-in that
# records its arguments: the exact argument texts in order, the 124-byte
# limit, a missing interpreter, and no slot in use.
source "$(dirname "$0")/lib.sh"

export FAKETIME_NO_CACHE=1
needs_faketime
# A sanitizer build wants its runtime first; libfaketime comes first here.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

stand_in="$WORK/stand-in.sh"
cat >"$stand_in" <<'SCRIPT'
#!/bin/sh
printf '%s|%s\n' "$#" "$1" >>"$STAND_IN_LOG"
SCRIPT
chmod +x "$stand_in"
export STAND_IN_LOG="$WORK/log"

# config DIR BASE EXT1 COUNT1 ... EXT5 COUNT5: one field per CR LF line.
config() {
  mkdir -p "$1"
  write_config "$1/TAVIKO.CFG" "${@:2}"
}

# rotate DIR [ENV...]: runs taviko in DIR with standard output to out.bin.
rotate() {
  local dir=$1
  shift
  rm -f "$STAND_IN_LOG"
  status=0
  (cd "$dir" && env "$@" "$TAVIKO" >"$WORK/out.bin" </dev/null) || status=$?
}

# 1. The argument texts, one argument each, in slot order.
config "$WORK/order" B GIF 0 N/A 0 TXT 0 ANS 0 n/a 0
rotate "$WORK/order" COMSPEC="$stand_in"
check_eq "order: exit status" 0 "$status"
check_eq "order: argument texts" \
  "1|/C COPY B1.GIF B.GIF 1|/C COPY B1.TXT B.TXT 1|/C COPY B1.ANS B.ANS" \
  "$(xargs -d '\n' <"$STAND_IN_LOG" 2>/dev/null || true)"
messages=$(tr -d '\r' <"$WORK/out.bin" | grep -o '([^)]* copied to [^)]*)' | xargs)
check_eq "order: messages" "(B1.GIF copied to B.GIF) (B1.TXT copied to B.TXT) (B1.ANS copied to B.ANS)" \
  "$messages"

# A DOS path as COMSPEC goes through the drive map and the DOS names.
mkdir -p "$WORK/bin"
cp "$stand_in" "$WORK/bin/standin"
rotate "$WORK/order" COMSPEC='d:\standin' TAVIKO_DRIVES="C=/;D=$WORK/bin"
check_eq "DOS path: argument texts" 3 "$(grep -c '^1|/C COPY B1\.' "$STAND_IN_LOG" 2>/dev/null || true)"

# 2. 124 bytes run, 125 do not. Slot 2 (count 0, number 1) gives
# 9 + 2 * (1 + 57) = 125 bytes. Slot 1 needs a two-digit number for an even
# length: a frozen clock makes the pick repeatable, so look for a moment
# whose pick for a count of 99 has two digits, then size its extension.
e57=$(printf 'E%.0s' $(seq 1 57))
frozen=""
for second in $(seq 10 40); do
  config "$WORK/probe" B X 99 Y 0 N/A 0 N/A 0 N/A 0
  rotate "$WORK/probe" COMSPEC="$stand_in" LD_PRELOAD="$FAKETIME_LIB" \
    ASAN_OPTIONS="$asan_options" FAKETIME="2026-03-01 12:00:$second"
  number=$(sed -n 's/^1|\/C COPY B\([0-9]*\)\.X B\.X$/\1/p' "$STAND_IN_LOG" 2>/dev/null || true)
  if [ "${#number}" -eq 2 ]; then
    frozen="2026-03-01 12:00:$second"
    break
  fi
done
if [ -z "$frozen" ]; then
  fail "no frozen moment gave a two-digit pick"
else
  e56=${e57:1}
  config "$WORK/limit" B "$e56" 99 "$e57" 0 N/A 0 N/A 0 N/A 0
  rotate "$WORK/limit" COMSPEC="$stand_in" LD_PRELOAD="$FAKETIME_LIB" \
    ASAN_OPTIONS="$asan_options" FAKETIME="$frozen"
  line="COPY B$number.$e56 B.$e56"
  check_eq "limit: the line is 124 bytes" 124 "${#line}"
  check_eq "limit: only the 124-byte line runs" "1|/C $line" "$(cat "$STAND_IN_LOG" 2>/dev/null)"
  check_eq "limit: both messages" 2 "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o ' copied to ' | wc -l)"
  check_eq "limit: exit status" 0 "$status"
fi

# 3. An interpreter that does not exist: nothing is copied, every slot still
# gets its message, the run ends with 0. (Without COMSPEC a run starts the
# taviko-command beside it: unattended_test.sh.)
for setting in "COMSPEC=$WORK/no-such-interpreter"; do
  dir="$WORK/missing"
  rm -rf "$dir"
  config "$dir" LOGO GIF 2 TXT 1 N/A 0 N/A 0 N/A 0
  printf 'live' >"$dir/logo.gif"
  printf 'v1' >"$dir/logo1.gif"
  printf 'v2' >"$dir/logo2.gif"
  printf 't1' >"$dir/logo1.txt"
  # shellcheck disable=SC2086
  rotate "$dir" $setting
  check_eq "$setting: exit status" 0 "$status"
  check_eq "$setting: nothing copied, the live file kept" "logo.gif logo1.gif logo1.txt logo2.gif" \
    "$(cd "$dir" && ls | grep -v TAVIKO | xargs)"
  check_eq "$setting: the live file as it was" live "$(cat "$dir/logo.gif")"
  check_eq "$setting: every message" 2 "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o ' copied to ' | wc -l)"
done

# 4. No slot in use: no interpreter runs.
config "$WORK/none" B N/A 3 n/a 3 N/a 3 n/A 3 N/A 3
rotate "$WORK/none" COMSPEC="$stand_in"
check_eq "all N/A: exit status" 0 "$status"
check_eq "all N/A: no interpreter" "no" "$([ -e "$STAND_IN_LOG" ] && echo yes || echo no)"
check_eq "all N/A: no message" 0 "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o ' copied to ' | wc -l)"
finish
