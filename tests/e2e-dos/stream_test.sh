#!/usr/bin/env bash
# With standard output redirected, TAVIKO.EXE in DOSBox writes, byte for
# byte, the stream that the POSIX build writes for the same configuration at
# the same time of day, once the lines that COMMAND.COM's COPY wrote into
# the stream are taken out. The DOS time is read by DOSTIME.EXE just before
# and just after the run; the POSIX taviko runs with the clock frozen there.
source "$(dirname "$0")/lib.sh"

posix_taviko=${TAVIKO_POSIX:-}
if [ -z "$posix_taviko" ]; then
  build=${TAVIKO_POSIX_BUILD_DIR:-$WORK/posix}
  cmake -S "$TAVIKO_SOURCE_DIR" -B "$build" -G Ninja -DTAVIKO_TESTS=OFF >/dev/null
  cmake --build "$build" --target taviko -j 4 >/dev/null
  posix_taviko=$build/taviko
fi

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
same_time=
for attempt in 1 2 3; do
  rm -f "$DRIVE"/*.TXT
  printf 'DOSTIME.EXE > BEFORE.TXT\nTAVIKO.EXE > ROTATE.TXT\nDOSTIME.EXE > AFTER.TXT\nTAVIKO.EXE nope.cfg > REPORT.TXT\n' | dos_run
  if cmp -s "$DRIVE/BEFORE.TXT" "$DRIVE/AFTER.TXT"; then
    same_time=$(tr -d '\r\n' <"$DRIVE/BEFORE.TXT")
    break
  fi
done
if [ -z "$same_time" ]; then
  fail "the DOS clock moved on during every run"
  finish
fi

# COPY's own lines: the name of the file copied, and the count.
perl -ne 'print unless /^ \S+\r$/ || /^ +\d+ File\(s\) copied\.\r$/' \
  "$DRIVE/ROTATE.TXT" >"$WORK/rotate-dos.bin"
if cmp -s "$DRIVE/ROTATE.TXT" "$WORK/rotate-dos.bin"; then
  fail "COMMAND.COM's COPY wrote nothing into the stream"
fi

mkdir "$WORK/posix-run"
cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$WORK/posix-run/"
printf '#!/bin/sh\nexit 0\n' >"$WORK/silent.sh"
chmod +x "$WORK/silent.sh"
posix_run() {
  (cd "$WORK/posix-run" && env -i PATH="$PATH" TZ=UTC COMSPEC="$WORK/silent.sh" \
    FAKETIME="2026-12-23 $same_time" FAKETIME_NO_CACHE=1 LD_PRELOAD="$FAKETIME_LIB" \
    "$posix_taviko" "$@" </dev/null)
}
posix_run >"$WORK/rotate-posix.bin"
posix_run nope.cfg >"$WORK/report-posix.bin"

check_file_eq "rotation stream at $same_time" "$WORK/rotate-posix.bin" "$WORK/rotate-dos.bin"
check_file_eq "report stream" "$WORK/report-posix.bin" "$DRIVE/REPORT.TXT"
finish
