#!/usr/bin/env bash
# The start-up's refusals go to standard error: a TAVIKO.EXE whose image is
# damaged, run with its output redirected, leaves the redirected file
# empty, shows its one line on the console, ends with exit status 255 and
# touches no file.
source "$(dirname "$0")/lib.sh"

cp "$TAVIKO_SOURCE_DIR"/demo/files/* "$DRIVE/"
install_programs
# The image's header ("TAVI", then the entry) starts on a paragraph of the
# load module, which follows the 32-byte MZ header.
perl -e 'open my $f, "+<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
  for (my $at = 32; $at + 4 <= length $d; $at += 16) {
    next unless substr($d, $at, 4) eq "TAVI" && substr($d, $at + 4, 2) ne "KO";
    seek $f, $at, 0; print $f "XAVI"; exit 0 }
  die "no image header\n"' "$DRIVE/TAVIKO.EXE"
{
  printf 'CLS\nTAVIKO.EXE > OUT.TXT\nIF ERRORLEVEL 255 ECHO refused > RC.TXT\n'
  printf 'SCRDUMP.COM > SCREEN.BIN\n'
} | dos_run

check_eq "exit status 255" "refused" "$(tr -d '\r\n ' <"$DRIVE/RC.TXT")"
check_eq "nothing on the redirected output" 0 "$(wc -c <"$DRIVE/OUT.TXT")"
check_eq "the message on the console" "$(pad 'TAVIKO: the program file is damaged.' 80)" \
  "$(screen_row "$DRIVE/SCREEN.BIN" 1)"
for file in "$TAVIKO_SOURCE_DIR"/demo/files/welcome.*; do
  check_file_eq "$(basename "$file") untouched" "$file" "$DRIVE/$(basename "$file")"
done
finish
