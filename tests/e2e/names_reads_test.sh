#!/usr/bin/env bash
# A 5-slot run in a directory of 1,000 files with lower-case names, its
# interpreters doing the real copies: each process reads each directory's
# names at most once (the DOS view, the search for left-over temporary and
# kept files, the holders of kept names all share one read), and the run
# itself reads the rotation directory once more only after its interpreters
# have changed it, when it looks whether the live names hold files again.
source "$(dirname "$0")/lib.sh"
needs strace strace

AREA=$WORK/c/area
mkdir -p "$AREA"
(cd "$AREA" && seq -f 'file%g.dat' 1 1000 | xargs touch)
for ext in ans asc txt gif htm; do
  for n in 1 2 3; do echo "$ext $n" >"$AREA/welcome$n.$ext"; done
  cp "$AREA/welcome1.$ext" "$AREA/welcome.$ext"
done
printf '%s\r\n' TAVIKO 0 'C:\AREA\WELCOME' ANS 3 ASC 3 TXT 3 GIF 3 HTM 3 >"$WORK/c/TAVIKO.CFG"

# LeakSanitizer, in the sanitizer build, cannot work under ptrace.
status=0
(cd "$WORK/c" && env COMSPEC="$TAVIKO_COMMAND" TAVIKO_DRIVES="C=$WORK/c" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -qq -y -o "$WORK/trace" -e trace=getdents64 "$TAVIKO" \
  </dev/null >"$WORK/out.bin" 2>"$WORK/err.txt") || status=$?
check_eq "exit status" 0 "$status"
for ext in ans asc txt gif htm; do
  check_eq "welcome.$ext is one of its variants" 1 \
    "$(for n in 1 2 3; do cmp -s "$AREA/welcome.$ext" "$AREA/welcome$n.$ext" && echo; done | wc -l)"
done
check_eq "nothing kept or temporary is left" 0 "$(ls -A "$AREA" | grep -c '^\.taviko' || true)"

# A read of a directory's names ends with the getdents64 that returns 0:
# "PID DIRECTORY" once for each read.
reads=$(sed -nE 's/^([0-9]+) +getdents64\([0-9]+<([^>]*)>.*= 0$/\1 \2/p' "$WORK/trace" | sort | uniq -c)
parent=$(head -1 "$WORK/trace" | awk '{ print $1 }')
processes=$(awk '{ print $1 }' "$WORK/trace" | sort -u | wc -l)
check_eq "the run and its five interpreters read directories" 6 "$processes"
check_eq "the run reads the rotation directory at most twice" "" \
  "$(awk -v p="$parent" -v d="$AREA" '$2 == p && $3 == d && $1 > 2' <<<"$reads")"
check_eq "an interpreter reads a directory at most once" "" \
  "$(awk -v p="$parent" '$2 != p && $1 > 1' <<<"$reads")"
check_eq "the run reads any other directory at most once" "" \
  "$(awk -v p="$parent" -v d="$AREA" '$2 == p && $3 != d && $1 > 1' <<<"$reads")"
finish
