#!/usr/bin/env bash
# The random pick and the status table of the built executable under a
# frozen clock: the byte stream with standard output redirected.
source "$(dirname "$0")/lib.sh"

needs_faketime

# write_config FILE BASE EXT1 COUNT1 ... EXT5 COUNT5: one field per CR LF line.
# run_at TIME DIR: runs taviko in DIR under a clock frozen at TIME (local
# time of day), standard output to DIR/out.bin.
run_at() {
  (cd "$2" && TZ=UTC FAKETIME="2026-12-23 $1" FAKETIME_NO_CACHE=1 LD_PRELOAD=$FAKETIME_LIB \
    COMSPEC=/nonexistent/command "$TAVIKO" >out.bin </dev/null)
}

# check_stream_starts WHAT EXPECTED_FILE ACTUAL_FILE
check_stream_starts() {
  local size
  size=$(stat -c %s "$2")
  head -c "$size" "$3" >"$3.head"
  check_file_eq "$1" "$2" "$3.head"
}

# The worked example at 10:30:15.25.
mkdir "$WORK/example"
write_config "$WORK/example/TAVIKO.CFG" LOGO GIF 3 ans 5 TXT 0 N/A 2.5 BMP -3
run_at 10:30:15.25 "$WORK/example"
{
  frame_bytes
  printf 'GIF 3 \r\nANS 5 \r\nTXT 0 \r\nN/A 2.5 \r\nBMP-3 \r\n'
  printf ' 3 \r\n 2 \r\n 0 \r\n 3 \r\n-1 \r\n'
} >"$WORK/example.expected"
check_stream_starts "worked example" "$WORK/example.expected" "$WORK/example/out.bin"

# The clock is the local time of day: 01:30:15.25 UTC is 10:30:15.25 nine
# hours east.
mkdir "$WORK/zone"
cp "$WORK/example/TAVIKO.CFG" "$WORK/zone/"
(cd "$WORK/zone" && TZ=JST-9 FAKETIME_FMT=%s FAKETIME="$(date -u -d '2026-12-23 01:30:15' +%s).25" \
  FAKETIME_NO_CACHE=1 LD_PRELOAD=$FAKETIME_LIB COMSPEC=/nonexistent/command "$TAVIKO" >out.bin </dev/null)
check_stream_starts "local time nine hours east" "$WORK/example.expected" "$WORK/zone/out.bin"

# A count of 100000000 in slot 1 draws 78712096, in exponent notation.
mkdir "$WORK/large"
write_config "$WORK/large/TAVIKO.CFG" LOGO GIF 100000000 ans 5 TXT 0 N/A 2.5 BMP -3
run_at 10:30:15.25 "$WORK/large"
{
  frame_bytes
  printf 'GIF 1E+08 \r\nANS 5 \r\nTXT 0 \r\nN/A 2.5 \r\nBMP-3 \r\n'
  printf ' 7.87121E+07 \r\n 2 \r\n 0 \r\n 3 \r\n-1 \r\n'
} >"$WORK/large.expected"
check_stream_starts "count 100000000" "$WORK/large.expected" "$WORK/large/out.bin"
# The number text goes into the source name that the copy reports.
if grep -qF "(LOGO7.87121E+07.GIF copied to " "$WORK/large/out.bin"; then pass; else
  fail "source name LOGO7.87121E+07.GIF in the copy report"
fi

# At midnight the state after seeding is 0: draws 12820163, 6000250 and
# 1792853 over 2^24, shown through counts of 10^7.
mkdir "$WORK/midnight"
write_config "$WORK/midnight/TAVIKO.CFG" LOGO a 10000000 b 10000000 c 10000000 n/a 1 e -.5
run_at 00:00:00 "$WORK/midnight"
{
  frame_bytes
  printf 'A 1E+07 \r\nB 1E+07 \r\nC 1E+07 \r\nN/A 1 \r\nE-.5 \r\n'
  printf ' 7641413 \r\n 3576428 \r\n 1068624 \r\n 1 \r\n 0 \r\n'
} >"$WORK/midnight.expected"
check_stream_starts "midnight" "$WORK/midnight.expected" "$WORK/midnight/out.bin"

finish
