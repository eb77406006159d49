#!/usr/bin/env bash
# COM1: as the configuration in DOSBox: the thirteen fields come from
# DOSBox's first serial port (a null modem on a local socket, to which a
# sender connects), read through the BIOS serial services with the settings
# after the colon. Settings that the BIOS cannot set give the report.
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
# The demo's configuration, with slot 4 taken out of use.
printf 'By serial\r\n1\r\nWELCOME\r\nANS,3\r\nTXT,3\r\nN/A,0\r\nN/A,0\r\nNFO,2\r\n' >"$WORK/serial.cfg"

# DOSBox listens on the port; the sender connects once it does.
random_below 20000
port=$((40000 + RANDOM_PICK))
timeout 60 socat -u FILE:"$WORK/serial.cfg" TCP:127.0.0.1:$port,retry=500,interval=0.1 \
  >"$WORK/socat.log" 2>&1 &
sender=$!
{
  printf 'TAVIKO.EXE com1:9600,n,8,1 > SERIAL.TXT\n'
  printf 'TAVIKO.EXE COM1:9600,M,8,1 > MARK.TXT\n'
  printf 'TAVIKO.EXE COM1:19200 > FAST.TXT\n'
} | DOS_SERIAL="nullmodem port:$port transparent:1" dos_run
kill "$sender" 2>/dev/null || true
wait "$sender" 2>/dev/null || true

serial=$(tr -d '\r' <"$DRIVE/SERIAL.TXT")
check_eq "slot 4 out of use, from the serial fields" "N/A 0 " "$(echo "$serial" | grep -n '' | sed -n 16p | cut -d: -f2-)"
check_eq "copies of the three slots in use" 3 \
  "$(echo "$serial" | grep -cE '^\(WELCOME[0-9]\.(ANS|TXT|NFO) copied to WELCOME\.(ANS|TXT|NFO)\)$')"
check_eq "nothing for slot 4" 0 "$(echo "$serial" | grep -c 'MSG)' || true)"
for case in "MARK COM1:9600,M,8,1" "FAST COM1:19200"; do
  read -r file name <<<"$case"
  check_eq "$name: the report" "Error accessing Specified file '$name' Please check" \
    "$(tr -d '\r' <"$DRIVE/$file.TXT" | grep '^Error')"
done
finish
