#!/usr/bin/env bash
# Times TAVIKO.EXE in DOSBox (the DOSBox tests' machine: a 386 at a fixed
# 20,000 cycles per millisecond, so that times are those of the emulated
# machine) beside the start-up floor (DOSTIME.EXE: the same run-time, one
# DOS call; DOSBox's own COPY takes no emulated time, so a batch file of
# COPY lines is no peer here), and beside a second TAVIKO.EXE when one is
# given (for example the build before a change). Each session makes RUNS runs between two readings of
# the DOS clock (DOSTIME.EXE); sessions alternate, REPS times, and the
# medians per run are printed with their ratios.
#
#   bench/dos_speed.sh [BUILD_DOS_DIR] [OTHER_TAVIKO.EXE]   (build-dos)
#
# Environment: RUNS (100), REPS (3).
set -euo pipefail
build=$(cd "${1:-build-dos}" && pwd)
other=${2:-}
RUNS=${RUNS:-100} REPS=${REPS:-3}
for program in "$build/TAVIKO.EXE" "$build/DOSTIME.EXE" ${other:+"$other"}; do
  [ -f "$program" ] || { echo "no $program: build the DOS image and its tests first" >&2; exit 1; }
done
command -v dosbox >/dev/null || { echo "no dosbox" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/taviko-dos-speed.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/drive"
cp "$build/DOSTIME.EXE" "$WORK/drive/"
cp "$build/TAVIKO.EXE" "$WORK/drive/NEW.EXE"
[ -z "$other" ] || cp "$other" "$WORK/drive/OLD.EXE"
for extension in ANS ASC TXT GIF HTM; do
  for n in 1 2 3; do head -c 4096 /dev/urandom >"$WORK/drive/WELCOME$n.$extension"; done
  cp "$WORK/drive/WELCOME1.$extension" "$WORK/drive/WELCOME.$extension"
done
printf '%s\r\n' TAVIKO 0 WELCOME ANS 3 ASC 3 TXT 3 GIF 3 HTM 3 >"$WORK/drive/TAVIKO.CFG"

# session PROGRAM: the milliseconds per run of PROGRAM (a command line).
session() {
  local config=$WORK/dosbox.conf
  {
    printf '[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=16\n'
    printf '[cpu]\ncore=normal\ncputype=386_slow\ncycles=fixed 20000\n'
    printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n@echo off\n'
    printf 'mount c "%s"\nc:\nCALL BENCH.BAT\nexit\n' "$WORK/drive"
  } >"$config"
  {
    printf 'DOSTIME.EXE > T0.TXT\r\n'
    for _ in $(seq "$RUNS"); do printf '%s > NUL\r\n' "$1"; done
    printf 'DOSTIME.EXE > T1.TXT\r\n'
  } >"$WORK/drive/BENCH.BAT"
  rm -f "$WORK/drive/T0.TXT" "$WORK/drive/T1.TXT"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$WORK" \
    timeout 600 dosbox -conf "$config" -noconsole -exit </dev/null >"$WORK/dosbox.log" 2>&1
  python3 - "$WORK/drive/T0.TXT" "$WORK/drive/T1.TXT" "$RUNS" <<'PYTHON'
import sys
def seconds(path):
    h, m, s = open(path).read().strip().split(":")
    return int(h) * 3600 + int(m) * 60 + float(s)
start, end, runs = seconds(sys.argv[1]), seconds(sys.argv[2]), int(sys.argv[3])
print(f"{(end - start + (86400 if end < start else 0)) * 1000 / runs:.1f}")
PYTHON
}

names=(NEW.EXE DOSTIME.EXE)
[ -z "$other" ] || names+=(OLD.EXE)
declare -A times=()
for _ in $(seq "$REPS"); do
  for name in "${names[@]}"; do times[$name]+="$(session "$name") "; done
done
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf '%-12s %10s   %s\n' "program" "ms per run" "all sessions"
for name in "${names[@]}"; do
  printf '%-12s %10s   %s\n' "$name" "$(median <<<"${times[$name]}")" "${times[$name]}"
done
new=$(median <<<"${times[NEW.EXE]}")
floor=$(median <<<"${times[DOSTIME.EXE]}")
awk -v a="$new" -v b="$floor" 'BEGIN { printf "TAVIKO.EXE run vs the start-up floor: %.2fx\n", a / b }'
if [ -n "$other" ]; then
  old=$(median <<<"${times[OLD.EXE]}")
  awk -v a="$new" -v b="$old" 'BEGIN { printf "TAVIKO.EXE run vs %s: %.2fx (goal <= 1.00x)\n", "'"$(basename "$other")"'", a / b }'
fi
