#!/usr/bin/env bash
# COM1: as the configuration, over a pair of pseudo-terminals joined by
# socat: what is written at one end is the serial line the run reads.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
needs socat socat

recording_interpreter
export TAVIKO_COM1="$WORK/com1"

# serial_run NAME TAIL DATA [FILL]: sends DATA down the line, then runs the
# executable with TAIL, output to NAME.out. With FILL (a file such as
# /dev/zero) the line then goes on sending its bytes.
serial_run() {
  local name=$1 tail=$2 data=$3 fill=${4:-}
  rm -f "$INTERPRETER_LOG"
  # One way only, from the line to the port: socat never reads what the
  # port's side might echo back, so an echo before the modes are set cannot
  # fill the line's other end and stall the relay of an endless fill.
  pty_pair "$WORK/com1" "$WORK/line" -U || fail "$name: socat's pseudo-terminals did not appear"
  exec 3>"$WORK/line"
  printf '%s' "$data" >&3
  local fill_pid=
  if [ -n "$fill" ]; then
    cat "$fill" >&3 2>/dev/null &
    fill_pid=$!
  fi
  status=0
  timeout 60 "$TAVIKO" "$tail" >"$WORK/$name.out" </dev/null 2>"$WORK/$name.err" || status=$?
  [ -z "$fill_pid" ] || kill "$fill_pid" 2>/dev/null || true
  exec 3>&-
  pty_pair_stop
  check_eq "$name: exit status" 0 "$status"
}

# Thirteen records, the last ending at a carriage return: nothing after it
# is waited for.
serial_run good "COM1:9600,N,8,1" $'Line\r\n1\r\nLOGO\r\nANS,1\r\nN/A,2\r\nN/A,3\r\nN/A,4\r\nN/A,5\r'
if has_report "COM1:9600,N,8,1" good; then fail "good: report shown"; else pass; fi
copy_line=$(cat "$INTERPRETER_LOG" 2>/dev/null || true)
if [[ "$copy_line" == "/C COPY LOGO1.ANS"* ]]; then pass; else fail "good: copy line [$copy_line]"; fi

# The DOS defaults (300,E,7,1) and a Ctrl-Z before the last record.
serial_run ctrl_z "COM1:" $'Line\r\n1\r\nLOGO\r\nANS,1\r\n\x1a'
if has_report "COM1:" ctrl_z; then pass; else fail "ctrl_z: no report"; fi

# A speed the port does not know.
serial_run bad_speed "COM1:12345" $'x\r'
if has_report "COM1:12345" bad_speed; then pass; else fail "bad_speed: no report"; fi

# Serial options as DOS users write them after the four settings.
serial_run options "COM1:9600,N,8,1,RS,CS0,DS0,CD0,LF,PE,ASC,RB2048,TB512,OP" \
  $'Line\r\n1\r\nLOGO\r\nANS,1\r\nN/A,2\r\nN/A,3\r\nN/A,4\r\nN/A,5\r'
copy_line=$(cat "$INTERPRETER_LOG" 2>/dev/null || true)
if [[ "$copy_line" == "/C COPY LOGO1.ANS"* ]]; then pass; else fail "options: copy line [$copy_line]"; fi

# A line that sends NULs without end, inside a field and before one: the
# run gives up once far more has come than thirteen fields could need.
serial_run endless_nul "COM1:9600,N,8,1" 'Line' /dev/zero
if has_report "COM1:9600,N,8,1" endless_nul; then pass; else fail "endless_nul: no report"; fi
serial_run endless_before "COM1:9600,N,8,1" '' /dev/zero
if has_report "COM1:9600,N,8,1" endless_before; then pass; else fail "endless_before: no report"; fi

finish
