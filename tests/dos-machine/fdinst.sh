# shellcheck shell=bash
# The fdinst scenario of run.sh (sourced by it): the FreeDOS package
# TAVIKO.ZIP installed by FreeDOS's own FDINST, used, and removed again.
#
# Drive C: holds a FreeDOS tree as an installation has it (%DOSDIR% is
# C:\FDOS: FDINST.EXE and its configuration FDNPKG.CFG, which --fdinst's
# folder must hold beside it, in FDOS\BIN, the records of an installed package in
# FDOS\APPINFO and FDOS\PACKAGES, its manual in FDOS\DOC), TAVIKO.ZIP in
# C:\, and a BBS directory C:\BBS\SCREENS with the demo's variants, live
# screens that are none of them, and the package's example TAVIKO.CFG. No
# TAVIKO.EXE is on the disk. The batch, with DOSDIR, PATH and TEMP set as
# FreeDOS sets them:
#   1. FDINST INSTALL C:\TAVIKO.ZIP; keeps its listing PACKAGES\TAVIKO.LST
#      and a copy of each installed file;
#   2. CALL %DOSDIR%\DOC\TAVIKO\LOGON.BAT, the package's logon batch as
#      installed: it changes to C:\BBS\SCREENS and runs TAVIKO, found
#      through PATH, with its output in C:\BBS\TAVIKO.LOG (FreeCOM's IF,
#      ECHO and CD leave the ERRORLEVEL of the program before them);
#   3. FDINST REMOVE TAVIKO.
# Passes when FDINST installed every file of the package as packaged and
# listed each in TAVIKO.LST, the run ended with ERRORLEVEL 0 and each live
# screen is now, byte for byte, the variant its log names, and after the
# removal the disk is as before but for the files the batch wrote: nothing
# of the package is left in C:\FDOS, TAVIKO.LST included.

# The files the batch writes, besides the rotation's: paths as mdir lists
# them, as patterns.
fdinst_written='::/INSTALL.TXT ::/REMOVE.TXT ::/INST.LST ::/SCREEN.BIN ::/SEEN/ ::/SEEN/* ::/R[ICR][0-9]*/ ::/BBS/TAVIKO.LOG'

# fdinst_make_machine DIR: the boot floppy and drive C: of the scenario.
fdinst_make_machine() {
  local dir=$1 c=$1/c.img@@32256 name file
  make_disk "$dir"
  mmd -i "$c" ::FDOS ::FDOS/BIN ::FDOS/TEMP ::FDOS/APPINFO ::FDOS/PACKAGES ::FDOS/DOC \
    ::FDOS/DOC/FDNPKG ::BBS ::BBS/SCREENS
  mcopy -i "$c" "${extra[fdinst]}" ::FDOS/BIN/FDINST.EXE
  mcopy -i "$c" "$(dirname "${extra[fdinst]}")/FDNPKG.CFG" ::FDOS/BIN/FDNPKG.CFG
  # The records of the package FDINST came with, as FDINST writes them.
  printf 'Begin3\r\nTitle:          FDNPKG\r\nEnd\r\n' >"$dir/FDNPKG.LSM"
  printf 'C:\\FDOS\\bin\\fdinst.exe\r\nC:\\FDOS\\doc\\fdnpkg\\fdinst.txt\r\nC:\\FDOS\\appinfo\\fdnpkg.lsm\r\n' \
    >"$dir/FDNPKG.LST"
  printf 'FDINST - the package installer\r\n' >"$dir/FDINST.TXT"
  mcopy -o -i "$c" "$dir/FDNPKG.LSM" ::FDOS/APPINFO/FDNPKG.LSM
  mcopy -o -i "$c" "$dir/FDNPKG.LST" ::FDOS/PACKAGES/FDNPKG.LST
  mcopy -o -i "$c" "$dir/FDINST.TXT" ::FDOS/DOC/FDNPKG/FDINST.TXT
  mcopy -i "$c" "$package" ::TAVIKO.ZIP
  mcopy -i "$c" "$build/SCRDUMP.COM" "$work/POWEROFF.COM" ::
  mcopy -i "$c" "$work/SHELL.COM" ::COMMAND.COM
  for file in "$source_dir"/demo/files/welcome*; do
    name=$(basename "$file" | tr a-z A-Z)
    if [[ "$name" == WELCOME.* ]]; then
      printf 'The screen before the rotation (%s)\r\n' "$name" >"$dir/$name"
      file=$dir/$name
    fi
    mcopy -i "$c" "$file" "::BBS/SCREENS/$name"
  done
  unzip -p "$package" DOC/TAVIKO/TAVIKO.CFG >"$dir/TAVIKO.CFG"
  mcopy -i "$c" "$dir/TAVIKO.CFG" ::BBS/SCREENS/TAVIKO.CFG
  mdir -/ -b -a -i "$c" :: | sort >"$dir/before.txt"
  {
    echo 'SWITCHES=/N'
    echo 'FILES=20'
    echo 'BUFFERS=20'
    echo "SHELL=A:\\$shell /E:1024 /P"
  } | sed 's/$/\r/' >"$dir/CONFIG.SYS"
  {
    echo '@ECHO OFF'
    echo 'C:'
    echo 'CD \'
    echo 'SET COMSPEC=C:\COMMAND.COM'
    echo 'SET DOSDIR=C:\FDOS'
    echo 'SET PATH=%DOSDIR%\BIN'
    echo 'SET TEMP=%DOSDIR%\TEMP'
    echo 'SET TMP=%TEMP%'
    echo 'FDINST INSTALL C:\TAVIKO.ZIP > C:\INSTALL.TXT'
    exit_status_lines RI
    echo 'COPY %DOSDIR%\PACKAGES\TAVIKO.LST C:\INST.LST'
    echo 'MD C:\SEEN'
    echo 'COPY %DOSDIR%\APPINFO\TAVIKO.LSM C:\SEEN'
    echo 'COPY %DOSDIR%\BIN\TAVIKO.EXE C:\SEEN'
    echo 'COPY %DOSDIR%\DOC\TAVIKO\*.* C:\SEEN'
    echo 'CALL %DOSDIR%\DOC\TAVIKO\LOGON.BAT'
    exit_status_lines RC
    echo 'CD \'
    echo 'FDINST REMOVE TAVIKO > C:\REMOVE.TXT'
    exit_status_lines RR
    echo 'SCRDUMP.COM > SCREEN.BIN'
    echo 'POWEROFF.COM'
  } | sed 's/$/\r/' >"$dir/AUTOEXEC.BAT"
  mcopy -o -i "$dir/boot.img" "$dir/CONFIG.SYS" "$dir/AUTOEXEC.BAT" ::
}

# exit_status_lines PREFIX: the batch lines that tell the exit status of the
# program before them by directories C:\PREFIXn made.
exit_status_lines() {
  local status
  echo "MD C:\\${1}0"
  for status in $exit_statuses; do
    echo "IF ERRORLEVEL $status MD C:\\$1$status"
  done
}

# fdinst_fetch DIR: drive C:'s files, folders and all, to DIR/c, and its
# listing after the run.
fdinst_fetch() {
  local c=$1/c.img@@32256
  mkdir -p "$1/c"
  mcopy -s -n -i "$c" '::*' "$1/c/" 2>/dev/null || true
  mdir -/ -b -a -i "$c" :: 2>/dev/null | sort >"$1/after.txt" || true
  cp "$1/after.txt" "$1/c/listing.txt"
}

# highest_status DIR PREFIX: the highest PREFIXn directory the batch made.
highest_status() {
  local status found=-
  for status in 0 $exit_statuses; do
    grep -qx "::/$2$status/\?" "$1/after.txt" && found=$status
  done
  echo "$found"
}

# fdinst_judge DIR: one table row.
fdinst_judge() {
  local dir=$1 c=$1/c verdict=FAIL notes=() good=1
  local qemu installed=- removed=- rc=- files="-" screen="-"
  qemu=$(cat "$dir/qemu.status")
  [ "$qemu" = 1 ] || { good=0; notes+=("no power-off (qemu $qemu: hang or crash)"); }
  installed=$(highest_status "$dir" RI)
  rc=$(highest_status "$dir" RC)
  removed=$(highest_status "$dir" RR)
  [ -f "$c/SCREEN.BIN" ] && screen="cursor row $(screen_cursor "$c/SCREEN.BIN")"

  # 1. Installed: each entry of the package, as FDINST names it in its
  # listing, and as packaged.
  local entries count expected_list listed seen=0 entry
  entries=$(unzip -Z1 "$package")
  count=$(wc -l <<<"$entries")
  expected_list=$(sed 's|/|\\|g; s|^|C:\\FDOS\\|' <<<"$entries" | tr A-Z a-z | sort)
  listed=$(tr -d '\r' 2>/dev/null <"$c/INST.LST" | tr A-Z a-z | sort || true)
  if [ "$installed" != 0 ] || ! grep -q "installed: $count files extracted, 0 errors" \
    "$c/INSTALL.TXT" 2>/dev/null; then
    good=0
    notes+=("FDINST says: $(tr -d '\r' 2>/dev/null <"$c/INSTALL.TXT" | tail -n 1 || true)")
  fi
  [ "$listed" = "$expected_list" ] || { good=0; notes+=("TAVIKO.LST lists: $(echo $listed)"); }
  for entry in $entries; do
    unzip -p "$package" "$entry" | cmp -s - "$c/SEEN/$(basename "$entry")" && seen=$((seen + 1))
  done
  [ "$seen" = "$count" ] || good=0
  notes+=("FDINST INSTALL: ERRORLEVEL $installed, $(grep -c . <<<"$listed" || true) files listed in TAVIKO.LST, $seen of $count installed as packaged")

  # 2. The run through PATH (no TAVIKO.EXE on the disk before): every live
  # screen the variant its log names.
  if grep -q 'TAVIKO\.EXE$' "$dir/before.txt"; then
    good=0
    notes+=("TAVIKO.EXE was on the disk before the installation")
  fi
  local matched=0 lost=0 ext live chosen log=$c/BBS/TAVIKO.LOG
  for ext in ANS TXT MSG NFO; do
    live=$c/BBS/SCREENS/WELCOME.$ext
    [ -f "$live" ] || { lost=$((lost + 1)); continue; }
    chosen=$(tr -d '\r' 2>/dev/null <"$log" |
      sed -n "s/^(WELCOME\\([0-9]*\\)\\.$ext copied to WELCOME\\.$ext)\$/\\1/p" | head -n 1 || true)
    [ -n "$chosen" ] && cmp -s "$live" "$c/BBS/SCREENS/WELCOME$chosen.$ext" && matched=$((matched + 1))
  done
  files="$matched/4 replaced, $lost lost"
  [ "$rc" = 0 ] && [ "$matched" = 4 ] || good=0

  # 3. Removed: the disk as before, but for what the batch wrote.
  local left gone pattern path
  left=$(comm -13 "$dir/before.txt" "$dir/after.txt" | while read -r path; do
    for pattern in $fdinst_written; do
      # shellcheck disable=SC2053
      [[ "$path" == $pattern ]] && continue 2
    done
    echo "$path"
  done)
  gone=$(comm -23 "$dir/before.txt" "$dir/after.txt")
  if [ "$removed" != 0 ] || [ -n "$left" ] || [ -n "$gone" ] ||
    ! grep -qi "Package taviko has been removed" "$c/REMOVE.TXT" 2>/dev/null; then
    good=0
  fi
  notes+=("FDINST REMOVE: ERRORLEVEL $removed, left behind: ${left:-nothing}${gone:+, lost: $gone}")
  [ "$good" = 1 ] && verdict=PASS
  local note joined=""
  for note in "${notes[@]}"; do joined="${joined:+$joined; }$note"; done
  printf '| %s | %s | %s | %s | %s | %s |\n' fdinst "$rc" "$files" "$screen" "$joined" "$verdict"
}
