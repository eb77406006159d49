#!/usr/bin/env bash
# TAVIKO.EXE on a real DOS: boots a bootable DOS floppy image in QEMU
# (TCG, no display, 16 MB; 2 MB for a scenario named NAME-2mb, 1.5 MB for
# NAME-384k) once for each scenario, with a FAT16 hard disk as
# drive C: that holds TAVIKO.EXE, the demo and the helpers, runs the
# scenario from AUTOEXEC.BAT, powers the machine off and reads back the live
# files, the exit status, a dump of video memory and the memory blocks.
# Prints one table row a scenario; exits 1 when a scenario failed.
#
# Nothing of the DOS machine is kept in the repository: the boot image and
# the memory managers are given as arguments (FreeDOS's, for example: a
# bootable floppy with KERNEL.SYS and COMMAND.COM, and HIMEMX.EXE,
# JEMM386.EXE, JEMMEX.EXE, CWSDPMI.EXE and FDINST.EXE, with FDNPKG.CFG
# beside it, of its FDOS\BIN). A scenario whose file is not given is left
# out.
#
# Usage: run.sh --boot IMAGE --build BUILD-DOS [--shell COMMAND.COM]
#          [--himem FILE] [--jemm386 FILE] [--jemmex FILE] [--cwsdpmi FILE]
#          [--fdinst FILE] [--package ZIP]
#          [--cpu MODEL] [--jobs N] [--keep DIR] [SCENARIO...]
# BUILD-DOS is the DOS build's folder (TAVIKO.EXE, SCRDUMP.COM, TAVIKO.ZIP;
# --package names another FreeDOS package for the fdinst scenario, which
# fdinst.sh describes); --shell
# names the command interpreter on the image (COMMAND.COM); --cpu a QEMU
# processor model (486: no CMOVcc, so the runtime's emulation of it runs
# in every mode); --keep a folder for the machines' disks and files. Needs
# qemu-system-i386, mtools, nasm, perl, python3 and unzip.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

boot="" build="" shell=COMMAND.COM jobs=4 keep="" cpu="" package=""
declare -A extra=()
scenarios=()
while [ $# -gt 0 ]; do
  case $1 in
    --boot) boot=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --shell) shell=$2; shift 2 ;;
    --himem | --jemm386 | --jemmex | --cwsdpmi | --fdinst) extra[${1#--}]=$2; shift 2 ;;
    --package) package=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) scenarios+=("$1"); shift ;;
  esac
done
[ -f "$boot" ] && [ -f "$build/TAVIKO.EXE" ] && [ -f "$build/SCRDUMP.COM" ] || {
  echo "usage: run.sh --boot IMAGE --build BUILD-DOS [options] [SCENARIO...]" >&2
  exit 2
}
[ -n "$package" ] || package=$build/TAVIKO.ZIP

work=$(mktemp -d /tmp/taviko-dos-machine.XXXXXX)
trap 'rm -rf "$work"' EXIT
for program in poweroff eat mcblist xmseat; do
  nasm -f bin -o "$work/${program^^}.COM" "$here/$program.asm"
done
mcopy -i "$boot" "::$shell" "$work/SHELL.COM"

# The scenarios (NAME-2mb: NAME on a machine of 2 MB, 1 MB of it extended
# memory; NAME-384k: with 384 KB of extended memory, as a 386 with 1 MB;
# xmsN: XMSEAT.COM leaves a largest free XMS block of N KB, as a RAM disk
# or a disk cache would, xms240 less than the program needs, as does
# himem-384k, where the shell keeps its swap in XMS memory;
# freeN: a largest free block of N KB; memory-MODE: what is held while the
# interpreter runs, under VCPI or DPMI (memory: in real mode);
# fdinst: the FreeDOS package installed, used and removed by FDINST;
# runtime-MODE: the runtime's CMOVcc emulation and stack check in real
# mode, under VCPI or under DPMI): what each needs given, its CONFIG.SYS
# lines, the batch lines before the run, and what it expects (full: every
# live file its chosen variant, exit status 0; kept: nothing lost;
# refused: exit status 255, the start-up's message, nothing touched;
# memory: at most 64 KB held while the interpreter runs; runtime: every
# CMOVcc check right, the exhausted stack reported with exit status 255).
all_scenarios=(plain himem jemm386 jemm386-ems jemmex cwsdpmi cwsdpmi-himem novcpi free200 free140 comspec-unset
  comspec-missing comspec-other-drive redirected memory memory-vcpi memory-dpmi runtime-raw runtime-vcpi
  runtime-dpmi xms272 xms240 plain-2mb himem-2mb jemm386-2mb jemmex-2mb cwsdpmi-2mb plain-384k himem-384k
  fdinst)
# kind SCENARIO: the scenario without the machine's memory.
kind() {
  local name=${1%-2mb}
  echo "${name%-384k}"
}
himem_line='DEVICE=C:\HIMEM.EXE'
jemm_line='DEVICE=C:\JEMM386.EXE NOEMS'
needs() {
  case $1 in
    himem | free* | xms* | runtime-raw) echo himem ;;
    jemm386* | runtime-vcpi | memory-vcpi | novcpi) echo himem jemm386 ;;
    jemmex) echo jemmex ;;
    cwsdpmi | runtime-dpmi | memory-dpmi) echo himem jemm386 cwsdpmi ;;
    cwsdpmi-himem) echo himem cwsdpmi ;;
    fdinst) echo fdinst ;;
  esac
}
config_lines() {
  case $1 in
    himem | free* | xms* | runtime-raw | cwsdpmi-himem) echo "$himem_line" ;;
    jemm386 | runtime-vcpi | memory-vcpi) printf '%s\n%s\n' "$himem_line" "$jemm_line" ;;
    jemmex) echo 'DEVICE=C:\JEMMEX.EXE NOEMS' ;;
    novcpi) printf '%s\n%s\n' "$himem_line" "$jemm_line NOVCPI" ;;
    jemm386-ems) printf '%s\n%s\n' "$himem_line" 'DEVICE=C:\JEMM386.EXE' ;;
    cwsdpmi | runtime-dpmi | memory-dpmi) printf '%s\n%s\n' "$himem_line" "$jemm_line" ;;
  esac
}
batch_lines() {
  case $1 in
    cwsdpmi* | runtime-dpmi) echo 'C:\CWSDPMI.EXE -p' ;;
    memory-dpmi) printf '%s\n%s\n' 'C:\CWSDPMI.EXE -p' 'SET COMSPEC=C:\MCBLIST.COM' ;;
    free*) echo "C:\\EAT.COM ${1#free}" ;;
    xms*) echo "C:\\XMSEAT.COM ${1#xms}" ;;
    comspec-unset) echo 'SET COMSPEC=' ;;
    comspec-missing) echo 'SET COMSPEC=C:\NONE\COMMAND.COM' ;;
    comspec-other-drive) echo 'SET COMSPEC=A:\COMMAND.COM' ;;
    memory | memory-vcpi) echo 'SET COMSPEC=C:\MCBLIST.COM' ;;
  esac
}
expectation() {
  case $1 in
    comspec-missing) echo kept ;;
    memory*) echo memory ;;
    runtime-*) echo runtime ;;
    novcpi | xms240 | himem-384k) echo refused ;;
    *) echo full ;;
  esac
}

exit_statuses="1 2 3 4 5 6 7 8 9 10 254 255"

# make_disk DIR: a copy of the boot floppy and an empty FAT16 drive C:
# (DIR/boot.img, DIR/c.img; the partition starts at byte 32256).
make_disk() {
  local dir=$1 disk=$1/c.img
  mkdir -p "$dir"
  cp "$boot" "$dir/boot.img"
  python3 - "$disk" <<'EOF'
import struct, sys
heads, sectors, cylinders = 16, 63, 80
total = heads * sectors * cylinders
def chs(lba):
    c, h, s = lba // (heads * sectors), lba // sectors % heads, lba % sectors + 1
    return bytes([h, (c >> 2 & 0xC0) | s, c & 0xFF])
mbr = bytearray(512)
mbr[446:462] = (b"\x00" + chs(sectors) + b"\x06" + chs(total - 1) +
                struct.pack("<II", sectors, total - sectors))
mbr[510:512] = b"\x55\xAA"
with open(sys.argv[1], "wb") as f:
    f.write(mbr)
    f.truncate(total * 512)
EOF
  mformat -i "$disk@@32256" -T $((16 * 63 * 80 - 63)) -h 16 -s 63 -H 63 ::
}

# make_machine DIR SCENARIO: the boot floppy and drive C: of one boot.
make_machine() {
  local dir=$1 scenario=$(kind "$2") c=$1/c.img@@32256
  make_disk "$dir"
  mcopy -i "$c" "$build/TAVIKO.EXE" "$build/SCRDUMP.COM" "$work/POWEROFF.COM" \
    "$work/EAT.COM" "$work/MCBLIST.COM" "$work/XMSEAT.COM" ::
  mcopy -i "$c" "$work/SHELL.COM" ::COMMAND.COM
  if [[ "$scenario" == runtime-* ]]; then
    mcopy -i "$c" "$build/CMOVTEST.EXE" "$build/DEEP.EXE" ::
  fi
  local file
  for file in "$source_dir"/demo/files/*; do
    mcopy -i "$c" "$file" "::$(basename "$file" | tr a-z A-Z)"
  done
  local name
  for name in $(needs "$scenario"); do
    mcopy -i "$c" "${extra[$name]}" "::${name^^}.EXE"
  done
  {
    echo 'SWITCHES=/N'
    echo 'FILES=20'
    echo 'BUFFERS=20'
    config_lines "$scenario"
    echo "SHELL=A:\\$shell /E:1024 /P"
  } | sed 's/$/\r/' >"$dir/CONFIG.SYS"
  local run='TAVIKO.EXE'
  [ "$scenario" = redirected ] || [ "$(expectation "$2")" = refused ] && run='TAVIKO.EXE > OUT.TXT'
  [[ "$scenario" == runtime-* ]] && run=$'CMOVTEST.EXE > CMOV.TXT\nCLS\nDEEP.EXE'
  {
    echo '@ECHO OFF'
    echo 'C:'
    echo 'CD \'
    echo 'SET COMSPEC=C:\COMMAND.COM'
    batch_lines "$scenario"
    echo 'MCBLIST.COM > FREE.TXT'
    echo "$run"
    # Some interpreters (FreeCOM) write nothing of a built-in command to a
    # redirected output: the exit status is told by directories made.
    echo 'MD RC0'
    local status
    for status in $exit_statuses; do
      echo "IF ERRORLEVEL $status MD RC$status"
    done
    echo 'SCRDUMP.COM > SCREEN.BIN'
    echo 'POWEROFF.COM'
  } | sed 's/$/\r/' >"$dir/AUTOEXEC.BAT"
  mcopy -o -i "$dir/boot.img" "$dir/CONFIG.SYS" "$dir/AUTOEXEC.BAT" ::
}

# boot DIR SCENARIO: runs the machine until it powers off (status 1) or
# 180 s pass.
boot() {
  local status=0 memory=16M
  [[ "$2" == *-2mb ]] && memory=2M
  [[ "$2" == *-384k ]] && memory=1536K
  timeout 180 qemu-system-i386 -accel tcg -display none -m "$memory" -no-reboot ${cpu:+-cpu "$cpu"} \
    -drive "file=$1/boot.img,if=floppy,index=0,format=raw" \
    -drive "file=$1/c.img,if=ide,index=0,format=raw" -boot a \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 -serial none -monitor none \
    </dev/null >"$1/qemu.log" 2>&1 || status=$?
  echo "$status" >"$1/qemu.status"
}

# fetch DIR: copies drive C:'s files to DIR/c.
fetch() {
  mkdir -p "$1/c"
  mcopy -n -i "$1/c.img@@32256" '::*.*' "$1/c/" 2>/dev/null || true
  mdir -b -i "$1/c.img@@32256" :: >"$1/c/listing.txt" 2>/dev/null || true
}

# exit_status DIR: the highest RCn directory made, "-" when none.
exit_status() {
  local status found=-
  for status in 0 $exit_statuses; do
    grep -qx "::/RC$status/\?" "$1/listing.txt" && found=$status
  done
  echo "$found"
}

screen_row() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    print join "", map { substr($d, ($ARGV[1] - 1) * 160 + 2 * $_, 1) } 0 .. 79' "$1" "$2"
}
screen_cursor() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    printf "%d", ord(substr($d, 4000, 1)) + 1' "$1"
}

# held_kb MCB.TXT: the kilobytes in blocks owned by the listing program's
# parent; largest_free_kb FILE: the largest block that a program started
# instead of the listing one could have (free, or the listing's own).
held_kb() {
  perl -ne '$parent = $1 if /^SELF \S+ PARENT (\S+)/;
    $sum += hex($2) + 1 if /^MCB \S+ (\S+) (\S+)/ && $1 eq $parent;
    END { printf "%d", $sum * 16 / 1024 }' "$1"
}
largest_free_kb() {
  perl -ne '$self = $1 if /^SELF (\S+)/;
    $max = hex($2) if /^MCB \S+ (\S+) (\S+)/ && ($1 eq "0000" || $1 eq $self) && hex($2) > $max;
    END { printf "%d", $max * 16 / 1024 }' "$1"
}

# judge DIR SCENARIO: one table row.
judge() {
  local dir=$1 scenario=$(kind "$2") c=$1/c
  local qemu rc="-" files="-" screen="-" note="" verdict=FAIL
  qemu=$(cat "$dir/qemu.status")
  rc=$(exit_status "$c")
  [ -f "$c/FREE.TXT" ] && note="free $(largest_free_kb "$c/FREE.TXT") KB"
  if [ "$qemu" != 1 ]; then
    note="no power-off (qemu $qemu: hang or crash)"
  fi
  local matched=0 lost=0 slot row ext count chosen live
  if [ -f "$c/SCREEN.BIN" ]; then
    screen="cursor row $(screen_cursor "$c/SCREEN.BIN")"
    local said
    # The start-up's message, when it refused, is the last line that begins
    # with its name.
    said=$(for row in $(seq 25); do
      screen_row "$c/SCREEN.BIN" "$row" | tr -dc ' -~' | sed 's/  */ /g; s/ $//'
      echo
    done | grep '^TAVIKO' | tail -n 1 || true)
    [ -n "$said" ] && note="$note; says: $said"
  fi
  for slot in "7 ANS 3" "8 TXT 3" "10 MSG 3" "11 NFO 2"; do
    read -r row ext count <<<"$slot"
    live=$c/WELCOME.$ext
    [ -f "$live" ] || { lost=$((lost + 1)); continue; }
    chosen=""
    [ -f "$c/SCREEN.BIN" ] && [ "$scenario" != redirected ] &&
      chosen=$(screen_row "$c/SCREEN.BIN" "$row" | cut -b 16-23 | tr -dc '0-9')
    if [ -n "$chosen" ] && [ "$chosen" -ge 1 ] && [ "$chosen" -le "$count" ]; then
      cmp -s "$live" "$c/WELCOME$chosen.$ext" && matched=$((matched + 1))
    elif [ "$scenario" = redirected ]; then
      local n
      for n in $(seq "$count"); do
        cmp -s "$live" "$c/WELCOME$n.$ext" && { matched=$((matched + 1)); break; }
      done
    fi
  done
  files="$matched/4 replaced, $lost lost"
  case $(expectation "$2") in
    full) [ "$qemu" = 1 ] && [ "$rc" = 0 ] && [ "$matched" = 4 ] && verdict=PASS ;;
    kept) [ "$qemu" = 1 ] && [ "$lost" = 0 ] && verdict=PASS ;;
    refused)
      local untouched=0 file
      for file in "$source_dir"/demo/files/welcome.*; do
        cmp -s "$file" "$c/$(basename "$file" | tr a-z A-Z)" && untouched=$((untouched + 1))
      done
      files="$untouched/4 untouched"
      [ "$qemu" = 1 ] && [ "$rc" = 255 ] && [ "$untouched" = 4 ] &&
        [[ "$note" == *"says: TAVIKO needs"* ]] && verdict=PASS
      ;;
    memory)
      if [ -f "$c/MCB.TXT" ]; then
        local held
        held=$(held_kb "$c/MCB.TXT")
        note="$note; held while the child runs: $held KB"
        [ "$qemu" = 1 ] && [ "$held" -le 64 ] && verdict=PASS
      fi
      files="-"
      ;;
    runtime)
      local summary="" exhausted=0
      [ -f "$c/CMOV.TXT" ] && summary=$(tr -d '\r' <"$c/CMOV.TXT" | tail -n 1)
      if [ -f "$c/SCREEN.BIN" ]; then
        exhausted=$(for row in $(seq 25); do
          screen_row "$c/SCREEN.BIN" "$row"
          echo
        done | grep -c 'Stack exhausted' || true)
      fi
      files="-"
      note="$note; CMOVcc: ${summary:-no result}; stack exhausted reported: $exhausted"
      [ "$qemu" = 1 ] && [ "$rc" = 255 ] && [ "$exhausted" = 1 ] &&
        [[ "$summary" == *" 0 failed" ]] && verdict=PASS
      ;;
  esac
  printf '| %s | %s | %s | %s | %s | %s |\n' "$2" "$rc" "$files" "$screen" "$note" "$verdict"
}

source "$here/fdinst.sh"

run_scenario() {
  local scenario=$1 dir=$work/$1
  if [ "$scenario" = fdinst ]; then
    fdinst_make_machine "$dir" >"$work/$scenario.setup.log" 2>&1
    boot "$dir" "$scenario"
    fdinst_fetch "$dir"
    fdinst_judge "$dir" >"$dir/row.txt"
    return
  fi
  make_machine "$dir" "$scenario" >"$work/$scenario.setup.log" 2>&1
  boot "$dir" "$scenario"
  fetch "$dir"
  judge "$dir" "$scenario" >"$dir/row.txt"
}

[ ${#scenarios[@]} -gt 0 ] || scenarios=("${all_scenarios[@]}")
chosen=()
for scenario in "${scenarios[@]}"; do
  missing=""
  for name in $(needs "$(kind "$scenario")"); do
    [ -n "${extra[$name]:-}" ] || missing="$missing --$name"
  done
  if [ "$scenario" = fdinst ]; then
    [ -f "$package" ] || missing="$missing --package (no $package)"
    [ -z "${extra[fdinst]:-}" ] || [ -f "$(dirname "${extra[fdinst]}")/FDNPKG.CFG" ] ||
      missing="$missing FDNPKG.CFG beside FDINST.EXE"
  fi
  if [ -n "$missing" ]; then
    echo "run.sh: $scenario left out (not given:$missing)" >&2
    continue
  fi
  chosen+=("$scenario")
done

running=0
for scenario in "${chosen[@]}"; do
  run_scenario "$scenario" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

echo '| scenario | ERRORLEVEL | live files | screen | notes | verdict |'
echo '|---|---|---|---|---|---|'
failed=0
for scenario in "${chosen[@]}"; do
  if [ -f "$work/$scenario/row.txt" ]; then
    cat "$work/$scenario/row.txt"
    grep -q '| FAIL |$' "$work/$scenario/row.txt" && failed=1
  else
    echo "| $scenario | - | - | - | not run (see setup) | FAIL |"
    failed=1
  fi
done
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp -r "$work"/. "$keep"/
fi
exit "$failed"
