#!/usr/bin/env bash
# TAVIKO.EXE with little memory above 1 MB: a 2 MB machine (1 MB of
# extended memory) whose XMS memory XMSEAT.COM has mostly taken, as a RAM
# disk or a disk cache would. With all of it taken the program refuses and
# names the least it runs in; with just that much left (and the 4 KB its
# alignment takes) the largest run (five slots, a long base path, many
# variants) replaces every live file, and a wildcard base that matches more
# files than that heap holds still ends with exit status 0, no processor
# exception, and no file lost. Without XMS the same machine's int 15h
# memory serves.
source "$(dirname "$0")/lib.sh"
: "${XMSEAT_COM:?the path of XMSEAT.COM}"

install_programs
cp "$XMSEAT_COM" "$DRIVE/XMSEAT.COM"

config() { write_config "$1" 'Small memory' "${@:2}"; }

# Five slots of 40 variants each in a directory with a long path.
long_dir=LONGPATH/OF.THE/ROTATED/VARIANTS
base=$long_dir/VAR
mkdir -p "$DRIVE/$long_dir"
extensions="ANS TXT MSG NFO DIZ"
for extension in $extensions; do
  for n in $(seq 40); do
    printf 'variant %s of .%s\r\n' "$n" "$extension" >"$DRIVE/$base$n.$extension"
  done
  printf 'the old .%s\r\n' "$extension" >"$DRIVE/$base.$extension"
done
config FIVE.CFG "C:\\${base//\//\\}" "ANS 40" "TXT 40" "MSG 40" "NFO 40" "DIZ 40"

# A wildcard base that matches 300 files: each is kept aside, more than the
# smallest heap holds.
mkdir -p "$DRIVE/WILD"
for n in $(seq 150); do
  printf 'W%s.ANS\r\n' "$n" >"$DRIVE/WILD/W$n.ANS"
  printf 'W%s.TXT\r\n' "$n" >"$DRIVE/WILD/W$n.TXT"
done
cp -r "$DRIVE/WILD" "$WORK/wild"
config WILD.CFG 'C:\WILD\*' "ANS 150" "TXT 150" "N/A 0" "N/A 0" "N/A 0"

# check_five WHAT: each live file of FIVE.CFG one of its variants (the
# long copy lines scroll the table off the screen).
check_five() {
  local what=$1 extension n found
  for extension in $extensions; do
    found=""
    for n in $(seq 40); do
      cmp -s "$DRIVE/$base$n.$extension" "$DRIVE/$base.$extension" && found=$n
    done
    [ -n "$found" ] && pass || fail "$what: .$extension is no variant: [$(cat "$DRIVE/$base.$extension")]"
  done
}

# All XMS memory taken: refused, the least it needs named.
{
  printf 'XMSEAT.COM 0\nCLS\nTAVIKO.EXE FIVE.CFG > OUT.TXT\n'
  printf 'IF ERRORLEVEL 255 ECHO refused > RC.TXT\nSCRDUMP.COM > REFUSED.BIN\n'
} | DOS_MEMSIZE=2 dos_run
check_eq "no XMS memory left: exit status 255" "refused" "$(tr -d '\r\n ' <"$DRIVE/RC.TXT")"
said=$(screen_row "$DRIVE/REFUSED.BIN" 1)
minimum=$(sed -n 's/^TAVIKO needs \([0-9]*\) KB of memory above 1 MB.*/\1/p' <<<"$said")
if [ -n "$minimum" ] && [ "$minimum" -ge 200 ] && [ "$minimum" -lt 716 ]; then
  pass "no XMS memory left: the least it runs in named, $minimum KB"
else
  fail "no XMS memory left: the message: [$said]"
  minimum=260
fi
check_file_eq "no XMS memory left: .ANS untouched" <(printf 'the old .ANS\r\n') \
  "$DRIVE/$base.ANS"

# Just that much left: the largest run, then the wildcard base.
{
  printf 'XMSEAT.COM %s\nCLS\nTAVIKO.EXE FIVE.CFG\n' $((minimum + 4))
  printf 'IF ERRORLEVEL 1 ECHO failed > FIVERC.TXT\n'
  printf 'CLS\nTAVIKO.EXE WILD.CFG > WILD.TXT\nIF ERRORLEVEL 1 ECHO failed > WILDRC.TXT\n'
  printf 'SCRDUMP.COM > WILD.BIN\n'
} | DOS_MEMSIZE=2 dos_run
check_eq "$minimum KB: exit status 0" "" "$(cat "$DRIVE/FIVERC.TXT" 2>/dev/null)"
check_five "$minimum KB"
check_eq "$minimum KB, 300 files matched: exit status 0" "" \
  "$(cat "$DRIVE/WILDRC.TXT" 2>/dev/null)"
for row in $(seq 25); do screen_row "$DRIVE/WILD.BIN" "$row"; echo; done >"$WORK/wild.screen"
has_match -E 'Processor exception|Memory management|Stack exhausted' <"$WORK/wild.screen" &&
  fail "$minimum KB, 300 files matched: the run broke: $(grep -E 'exception|management|exhausted' "$WORK/wild.screen")" ||
  pass "$minimum KB, 300 files matched: no processor exception"
# Every file is there, in its place or kept aside (put back by the next run).
lost=0
for file in "$WORK"/wild/*; do
  name=$(basename "$file")
  cmp -s "$file" "$DRIVE/WILD/$name" || cmp -s "$file" "$DRIVE/WILD/TAVIKO.KPT/$name" ||
    lost=$((lost + 1))
done
check_eq "$minimum KB, 300 files matched: files lost" 0 "$lost"

# No XMS: the BIOS's 1 MB of extended memory.
for extension in $extensions; do
  printf 'the old .%s\r\n' "$extension" >"$DRIVE/$base.$extension"
done
{
  printf 'TAVIKO.EXE FIVE.CFG\nIF ERRORLEVEL 1 ECHO failed > INT15RC.TXT\n'
  } | DOS_XMS=false DOS_MEMSIZE=2 dos_run
check_eq "int 15h, 1 MB: exit status 0" "" "$(cat "$DRIVE/INT15RC.TXT" 2>/dev/null)"
check_five "int 15h, 1 MB"
finish
