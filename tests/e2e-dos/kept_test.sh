#!/usr/bin/env bash
# Live files kept aside by TAVIKO.EXE in DOSBox until their replacements are
# there. A slot whose variants are missing keeps its live file byte for
# byte, a slot that copies replaces it; kept files that a killed run left in
# TAVIKO.KPT are put back where their name is empty and removed where it
# holds a file; a wildcard base path that takes the variants too gives them
# all back. In a directory too deep for the kept subdirectory nothing can be
# kept: each slot there is given up, its live file left as it is. No TAVIKO.KPT is left anywhere, and the exit status is 0.
source "$(dirname "$0")/lib.sh"

config() { write_config "$1" 'Kept test' "${@:2}"; }

# A plain directory: .ANS has two variants, .TXT none, and two kept files
# that a killed run left, one with an empty name (.MSG) and one whose name
# holds a file (.NFO), neither with variants.
mkdir -p "$DRIVE/KEEP/TAVIKO.KPT"
for name in WELCOME.ANS WELCOME1.ANS WELCOME2.ANS WELCOME.TXT WELCOME.NFO; do
  printf 'the bytes of %s\r\n\032' "$name" >"$DRIVE/KEEP/$name"
done
printf 'left over: the old WELCOME.MSG\r\n' >"$DRIVE/KEEP/TAVIKO.KPT/WELCOME.MSG"
printf 'left over: older than WELCOME.NFO\r\n' >"$DRIVE/KEEP/TAVIKO.KPT/WELCOME.NFO"
config KEEP.CFG 'C:\KEEP\WELCOME' "ANS 2" "TXT 3" "N/A 0" "MSG 2" "NFO 2"

# A wildcard base path that selects the variants as well as the live file,
# in a directory where a killed run left TAVIKO.KPT empty.
mkdir -p "$DRIVE/WILD/TAVIKO.KPT"
for name in WELCOME.ANS WELCOME1.ANS WELCOME2.ANS WIDE.ANS; do
  printf 'the bytes of %s\r\n' "$name" >"$DRIVE/WILD/$name"
done
config WILD.CFG 'C:\WILD\W*' "ANS 2" "N/A 0" "N/A 0" "N/A 0" "N/A 0"

# 62 bytes of directory after "C:": no room below it for TAVIKO.KPT.
deep_dos='\DEEP0001\DEEP0002\DEEP0003\DEEP0004\DEEP0005\DEEP0006\DEEP007'
deep_host=${deep_dos//\\//}
deep=$DRIVE$deep_host
mkdir -p "$deep"
for name in WELCOME.ANS WELCOME1.ANS WELCOME.TXT; do
  printf 'the bytes of %s\r\n' "$name" >"$deep/$name"
done
config DEEP.CFG 'WELCOME' "ANS 1" "TXT 1" "N/A 0" "N/A 0" "N/A 0"

cp -r "$DRIVE" "$WORK/before"
install_programs
{
  printf 'TAVIKO.EXE KEEP.CFG > KEEP.OUT\nIF ERRORLEVEL 1 ECHO failed > KEEP1.TXT\n'
  printf 'SCRDUMP.COM > KEEP.BIN\n'
  printf 'TAVIKO.EXE WILD.CFG > NUL\n'
  printf 'CD %s\nC:\\TAVIKO.EXE C:\\DEEP.CFG > NUL\nCD \\\n' "$deep_dos"
} | dos_run

# files DIRECTORY: the names of the files below it, one a line, sorted.
files() { (cd "$1" && find . -type f | sort); }

before=$WORK/before
check_eq "KEEP.CFG: exit status below 1" "" "$(cat "$DRIVE/KEEP1.TXT" 2>/dev/null)"
chosen=$(grep -ao 'WELCOME[12]\.ANS' "$DRIVE/KEEP.OUT" | sed -n 1p)
if [ -z "$chosen" ]; then
  fail "KEEP.CFG: no COPY of a .ANS variant on the stream"
else
  check_file_eq ".ANS replaced by $chosen" "$before/KEEP/$chosen" "$DRIVE/KEEP/WELCOME.ANS"
fi
# Standard error is the console: its lines are on the screen.
console=$(for row in $(seq 1 25); do screen_row "$DRIVE/KEEP.BIN" "$row"; echo; done)
for name in TXT MSG NFO; do
  # COMMAND.COM ends with status 0 whether or not its COPY worked.
  if has_match -F "WELCOME.$name kept: its replacement is missing after the copy" <<<"$console"; then
    pass
  else
    fail ".$name: no line on standard error"
  fi
done
check_eq "no line for .ANS" "" "$(grep -F "WELCOME.ANS kept" <<<"$console" || true)"
check_file_eq ".TXT without variants kept" "$before/KEEP/WELCOME.TXT" "$DRIVE/KEEP/WELCOME.TXT"
check_file_eq "left-over .MSG put back" "$before/KEEP/TAVIKO.KPT/WELCOME.MSG" \
  "$DRIVE/KEEP/WELCOME.MSG"
check_file_eq "left-over .NFO removed, the live .NFO kept" "$before/KEEP/WELCOME.NFO" \
  "$DRIVE/KEEP/WELCOME.NFO"
check_eq "KEEP: the files afterwards" "$(printf '%s\n' ./WELCOME.ANS ./WELCOME.MSG ./WELCOME.NFO \
  ./WELCOME.TXT ./WELCOME1.ANS ./WELCOME2.ANS)" "$(files "$DRIVE/KEEP")"

for name in WELCOME.ANS WELCOME1.ANS WELCOME2.ANS WIDE.ANS; do
  check_file_eq "wildcard: $name given back" "$before/WILD/$name" "$DRIVE/WILD/$name"
done
check_eq "WILD: the files afterwards" "$(files "$before/WILD")" "$(files "$DRIVE/WILD")"

check_file_eq "deep: .ANS left as it was" "$before$deep_host/WELCOME.ANS" "$deep/WELCOME.ANS"
check_file_eq "deep: .TXT left as it was" "$before$deep_host/WELCOME.TXT" "$deep/WELCOME.TXT"
check_eq "deep: nothing else made" \
  "$(printf '%s\n' ./WELCOME.ANS ./WELCOME.TXT ./WELCOME1.ANS)" "$(files "$deep")"

check_eq "no kept subdirectory left" "" "$(find "$DRIVE" -iname 'taviko.kpt')"
finish
