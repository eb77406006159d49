#!/usr/bin/env bash
# taviko.exe under wine with COM1: as its configuration: a serial port of
# wine's (a pseudo-terminal of a socat pair) opened with the given line
# settings, read up to the carriage return of the last record.
source "$(dirname "$0")/wine_lib.sh"

needs socat socat

port=com9
link="$WINEPREFIX/dosdevices/$port"
serial_cleanup() {
  rm -f "$link"
  wine_cleanup
}
trap serial_cleanup EXIT
export TAVIKO_COM1='\\.\COM9'

mkdir "$WORK/ser"
cd "$WORK/ser"
printf 'variant one' >LIVE1.TXT
live_dir=$(windows_path "$WORK/ser")

# serial_run NAME TAIL DATA: sends DATA down the line, then runs taviko.exe
# with TAIL, output to NAME.out.
serial_run() {
  local name=$1 tail=$2 data=$3
  pty_pair "$WORK/com" "$WORK/line" || fail "$name: socat's pseudo-terminals did not appear"
  ln -sfn "$(readlink -f "$WORK/com")" "$link"
  exec 3>"$WORK/line"
  printf '%s' "$data" >&3
  status=0
  timeout 60 "$WINE" "$TAVIKO" "$tail" >"$WORK/$name.out" </dev/null 2>/dev/null || status=$?
  exec 3>&-
  pty_pair_stop
  check_eq "$name: exit status" 0 "$status"
}

serial_run good "COM1:9600,N,8,1" \
  $'Line\r\n1\r\n'"$live_dir"$'\\LIVE\r\nTXT,1\r\nN/A,2\r\nN/A,3\r\nN/A,4\r\nN/A,5\r'
if has_report "COM1:9600,N,8,1" good; then fail "good: report shown"; else pass; fi
check_eq "good: table" "TXT 1 |N/A 2 " "$(tr -d '\r' <"$WORK/good.out" | sed -n 13,14p | paste -sd '|')"
live=$(cat LIVE.TXT 2>/dev/null || true)
check_eq "good: the live file is the variant" "variant one" "$live"
[ "$live" == "variant one" ] || tr -d '\r' <"$WORK/good.out" | tail -3 >&2

serial_run bad "COM1:9600,X,8,1" $'Line\r\n'
if has_report "COM1:9600,X,8,1" bad; then pass; else fail "bad settings: no report"; fi

rm -f "$link"
timeout 60 "$WINE" "$TAVIKO" "COM1:9600,N,8,1" >"$WORK/none.out" </dev/null 2>/dev/null || true
if has_report "COM1:9600,N,8,1" none; then pass; else fail "no such port: no report"; fi

finish
