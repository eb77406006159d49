#!/usr/bin/env bash
# Where TAVIKO.EXE's memory comes from in DOSBox (raw mode). With XMS, while
# the command interpreter runs, the program holds at most 64 KB of
# conventional memory (its real-mode part and its environment), seen by
# MCBLIST.COM run in the interpreter's place. Without XMS (and EMS) the
# image lives in the extended memory that int 15h reports, and a full run
# replaces every live file. With no memory above 1 MB at all the program
# says so on standard error and ends with exit status 255, every file
# untouched.
source "$(dirname "$0")/lib.sh"
: "${MCBLIST_COM:?the path of MCBLIST.COM}"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
cp "$MCBLIST_COM" "$DRIVE/MCBLIST.COM"
{
  printf 'SET COMSPEC=C:\\MCBLIST.COM\n'
  printf 'TAVIKO.EXE > RUN.TXT\n'
} | dos_run

# The kilobytes in blocks owned by the listing's parent, TAVIKO.EXE.
held=$(perl -ne '$parent = $1 if /^SELF \S+ PARENT (\S+)/;
    $sum += hex($2) + 1 if /^MCB \S+ (\S+) (\S+)/ && $1 eq $parent;
    END { printf "%d", $sum * 16 / 1024 }' "$DRIVE/MCB.TXT")
if [ "$held" -gt 0 ] && [ "$held" -le 64 ]; then
  pass "held while the interpreter runs: $held KB"
else
  fail "held while the interpreter runs: $held KB, expected 1 to 64"
fi

# Extended memory from int 15h: a full run, each live file its chosen
# variant (read from the screen) byte for byte.
{
  printf 'TAVIKO.EXE\nIF ERRORLEVEL 1 ECHO failed > INT15RC.TXT\n'
  printf 'SCRDUMP.COM > INT15.BIN\nMD INT15\nCOPY WELCOME.* INT15 > NUL\n'
} | DOS_XMS=false dos_run
check_eq "int 15h memory: exit status 0" "" "$(cat "$DRIVE/INT15RC.TXT" 2>/dev/null)"
for slot in "7 ans" "8 txt" "10 msg" "11 nfo"; do
  read -r row extension <<<"$slot"
  chosen=$(screen_row "$DRIVE/INT15.BIN" "$row" | cut -b 16-23 | tr -d ' ')
  live=$(find "$DRIVE/INT15" -maxdepth 1 -iname "welcome.$extension" | sed -n 1p)
  if [[ "$chosen" =~ ^[1-3]$ ]] && [ -n "$live" ]; then
    check_file_eq "int 15h memory: .$extension is variant $chosen" \
      "$DRIVE/welcome$chosen.$extension" "$live"
  else
    fail "int 15h memory: .$extension: chosen [$chosen], live file [$live]"
  fi
done

# No memory above 1 MB: refused before anything is touched.
find "$DRIVE" -maxdepth 1 -iname 'welcome*' -delete
cp "$TAVIKO_SOURCE_DIR"/demo/files/welcome* "$DRIVE/"
{
  printf 'CLS\nTAVIKO.EXE > OUT.TXT\nIF ERRORLEVEL 255 ECHO refused > RC.TXT\n'
  printf 'SCRDUMP.COM > SCREEN.BIN\n'
} | DOS_XMS=false DOS_MEMSIZE=1 dos_run
check_eq "no extended memory: exit status 255" "refused" "$(tr -d '\r\n ' <"$DRIVE/RC.TXT")"
check_eq "no extended memory: nothing on the redirected output" 0 "$(wc -c <"$DRIVE/OUT.TXT")"
screen_row "$DRIVE/SCREEN.BIN" 1 | has_match -E '^TAVIKO needs [0-9]+ KB of memory above 1 MB' &&
  pass "no extended memory: the message on the console" ||
  fail "no extended memory: the message on the console: [$(screen_row "$DRIVE/SCREEN.BIN" 1)]"
for file in "$TAVIKO_SOURCE_DIR"/demo/files/welcome*; do
  check_file_eq "no extended memory: $(basename "$file") untouched" "$file" \
    "$DRIVE/$(basename "$file")"
done
finish
