#!/usr/bin/env bash
# taviko.exe and taviko-check.exe under wine, as an unattended run sees the
# interpreter: without COMSPEC a run starts %SystemRoot%\System32\cmd.exe; a
# COMSPEC in a folder with a long name is used as it stands; a variant that
# is missing is said on standard error while the stream and the exit status
# stay; the checker tells a good configuration from an unreadable one.
# (COPYCMD=/Y and the keyboard's read after Ctrl+C are in the unit tests:
# wine's cmd.exe never asks before overwriting, and wine's console does not
# cut a read short.)
source "$(dirname "$0")/wine_lib.sh"
: "${TAVIKO_CHECK:?the path of taviko-check.exe}"
export LC_ALL=C

taviko_windows=$(windows_path "$TAVIKO")
check_windows=$(windows_path "$TAVIKO_CHECK")
# in_cmd DIR COMMANDS: runs COMMANDS through wine's cmd.exe in DIR (where the
# environment can lose COMSPEC: wine puts its own back into every process);
# standard output to $WORK/out.bin, standard error to $WORK/err.txt.
in_cmd() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && timeout 60 "$WINE" cmd /c "$*" >"$WORK/out.bin" 2>"$WORK/err.txt" </dev/null) ||
    status=$?
}

setup() {
  rm -rf "$1"
  mkdir -p "$1"
  printf 'T\r\n1\r\nLOGO\r\nTXT\r\n1\r\nN/A\r\n0\r\nGIF\r\n1\r\nN/A\r\n0\r\nN/A\r\n0\r\n' >"$1/TAVIKO.CFG"
  printf 'old text' >"$1/LOGO.TXT"
  printf 'old gif' >"$1/LOGO.GIF"
  printf 'text one' >"$1/LOGO1.TXT"
  printf 'gif one' >"$1/LOGO1.GIF"
}

# 1. No COMSPEC: the system's cmd.exe copies.
setup "$WORK/plain"
in_cmd "$WORK/plain" "set COMSPEC=& $taviko_windows"
check_eq "no COMSPEC: exit status" 0 "$status"
check_eq "no COMSPEC: live files replaced" "text one gif one" \
  "$(cat "$WORK/plain/LOGO.TXT") $(cat "$WORK/plain/LOGO.GIF")"
check_eq "no COMSPEC: nothing on standard error" "" "$(tr -d '\r' <"$WORK/err.txt")"
in_cmd "$WORK/plain" "set COMSPEC=& $check_windows"
check_eq "no COMSPEC: the checker's exit status" 0 "$status"
check_eq "no COMSPEC: the checker names cmd.exe" 1 \
  "$(tr -d '\r' <"$WORK/out.bin" | grep -ic '^Interpreter: no COMSPEC and no \\COMMAND.COM: the host.s own, .*\\System32\\cmd.exe$')"

# 2. COMSPEC in a folder with a long name, as Windows installs programs.
long_dir="$WINEPREFIX/drive_c/Program Files/Taviko Interpreter"
mkdir -p "$long_dir"
cp "$WINEPREFIX/drive_c/windows/system32/cmd.exe" "$long_dir/cmd.exe"
setup "$WORK/long"
in_cmd "$WORK/long" "set COMSPEC=C:\\Program Files\\Taviko Interpreter\\cmd.exe& $taviko_windows"
check_eq "long COMSPEC: exit status" 0 "$status"
check_eq "long COMSPEC: live files replaced" "text one gif one" \
  "$(cat "$WORK/long/LOGO.TXT") $(cat "$WORK/long/LOGO.GIF")"
rm -rf "$long_dir"

# 3. A missing variant: its lines on standard error, the old live file kept
# and put back, the stream and the exit status as always.
setup "$WORK/missing"
rm "$WORK/missing/LOGO1.GIF"
in_cmd "$WORK/missing" "$taviko_windows"
check_eq "missing variant: exit status" 0 "$status"
# (cmd.exe writes its own complaint to standard error too.)
check_eq "missing variant: the lines" \
  "taviko: LOGO.GIF not replaced: the interpreter ended with status 1 (COPY LOGO1.GIF LOGO.GIF)
taviko: LOGO.GIF kept: its replacement failed (COPY LOGO1.GIF LOGO.GIF)" \
  "$(tr -d '\r' <"$WORK/err.txt" | grep '^taviko:')"
check_eq "missing variant: the old live file is back" "old gif" "$(cat "$WORK/missing/LOGO.GIF")"
check_eq "missing variant: nothing left kept" "" \
  "$(cd "$WORK/missing" && ls -A | grep -i '^\.taviko-kept' || true)"
check_eq "missing variant: both messages in the stream" 2 \
  "$(tr -d '\r' <"$WORK/out.bin" | grep -c '^(LOGO1\.\(TXT\|GIF\) copied to LOGO\.\(TXT\|GIF\))$')"

# 4. The checker: good, unreadable, a variant missing.
setup "$WORK/checks"
in_cmd "$WORK/checks" "$check_windows"
check_eq "checker, good: exit status" 0 "$status"
in_cmd "$WORK/checks" "$check_windows none.cfg"
check_eq "checker, missing file: exit status" 1 "$status"
check_eq "checker, missing file: why" 1 \
  "$(tr -d '\r' <"$WORK/out.bin" | grep -c '^error: the open fails: the file does not exist$')"
# A COMSPEC that names no Windows program (a DOS COMMAND.COM): the checker
# says a run cannot start it.
stray="taviko-stray-$$.com"
printf 'no Windows program\r\n' >"$WINEPREFIX/drive_c/$stray"
in_cmd "$WORK/checks" "set COMSPEC=C:\\$stray& $check_windows"
check_eq "checker, COMSPEC no program: exit status" 2 "$status"
check_eq "checker, COMSPEC no program: says so" 1 \
  "$(tr -d '\r' <"$WORK/out.bin" | grep -c 'is no program that can be started')"
rm -f "$WINEPREFIX/drive_c/$stray"
rm "$WORK/checks/LOGO1.GIF"
in_cmd "$WORK/checks" "$check_windows"
check_eq "checker, variant missing: exit status" 2 "$status"
check_eq "checker, variant missing: names it" 1 \
  "$(tr -d '\r' <"$WORK/out.bin" | grep -c 'LOGO1.GIF: missing: no host file named LOGO1.GIF in any letter case in ')"
finish
