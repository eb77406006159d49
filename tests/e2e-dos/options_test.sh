#!/usr/bin/env bash
# TAVIKO.EXE /?, --help and --version in DOSBox: the usage or the version
# with CR LF line ends, exit status 0, and nothing drawn: on the console the
# screen holds the text alone, no frame. Any other tail is the
# configuration's name.
source "$(dirname "$0")/lib.sh"

install_programs
{
  printf 'TAVIKO.EXE /? > HELP.TXT\nIF ERRORLEVEL 1 ECHO failed > HELP1.TXT\n'
  printf 'TAVIKO.EXE --help > HELP2.TXT\n'
  printf 'TAVIKO.EXE --version > VERSION.TXT\nIF ERRORLEVEL 1 ECHO failed > VERSION1.TXT\n'
  printf 'CLS\nTAVIKO.EXE /?\nSCRDUMP.COM > SCREEN.BIN\n'
  printf 'TAVIKO.EXE /H > OTHER.TXT\n'
} | dos_run

check_eq "/?: exit status below 1" "" "$(cat "$DRIVE/HELP1.TXT" 2>/dev/null)"
check_eq "--version: exit status below 1" "" "$(cat "$DRIVE/VERSION1.TXT" 2>/dev/null)"
version=$(sed -n 's/^project(taviko VERSION \([0-9.]*\).*/\1/p' "$TAVIKO_SOURCE_DIR/CMakeLists.txt")
check_eq "--version" "taviko (Taviko) $version"$'\r' "$(cat "$DRIVE/VERSION.TXT")"
check_eq "/?: the first line" "Usage: taviko [CONFIG]"$'\r' "$(head -1 "$DRIVE/HELP.TXT")"
if grep -F -- "  /?, --help     display this help and exit" "$DRIVE/HELP.TXT" >/dev/null; then pass; else
  fail "/?: the usage does not name /?: $(cat "$DRIVE/HELP.TXT")"
fi
if LC_ALL=C grep -v $'\r$' "$DRIVE/HELP.TXT" >/dev/null; then fail "/?: a line without CR LF"; else pass; fi
check_file_eq "--help is /?" "$DRIVE/HELP.TXT" "$DRIVE/HELP2.TXT"

check_eq "console: row 1 is the usage" "$(pad "Usage: taviko [CONFIG]" 80)" \
  "$(screen_row "$DRIVE/SCREEN.BIN" 1)"
for row in 2 3; do
  if screen_row "$DRIVE/SCREEN.BIN" "$row" | grep -F "TAVIKO v2.1" >/dev/null; then
    fail "console: the frame was drawn"
  else
    pass
  fi
done

if grep -F "Error accessing Specified file '/H' Please check" "$DRIVE/OTHER.TXT" >/dev/null; then
  pass
else
  fail "/H: not taken as the configuration's name: $(cat "$DRIVE/OTHER.TXT")"
fi
finish
