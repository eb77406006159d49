# Shared helpers of the DOSBox tests. Source it; it sets up a scratch
# directory ($WORK) with the directory that DOSBox mounts as drive C
# ($DRIVE), removed at exit, and the paths of the built programs ($TAVIKO_EXE,
# $DOSTIME_EXE, $SCRDUMP_COM, from CTest's environment).
set -euo pipefail
export LC_ALL=C

: "${TAVIKO_EXE:?the path of TAVIKO.EXE}"
: "${DOSTIME_EXE:?the path of DOSTIME.EXE}"
: "${SCRDUMP_COM:?the path of SCRDUMP.COM}"
: "${TAVIKO_SOURCE_DIR:?the source directory}"

# DOSBox takes the DOS clock from the host's local time when it starts and
# then lets it run; started at this moment, every session reads the same
# time at the same point of its autoexec. (A frozen clock would keep DOSBox
# from ever ending.)
DOS_START_TIME='2026-12-23 10:30:15.25'

WORK=$(mktemp -d /tmp/taviko-dos.XXXXXX)
DRIVE=$WORK/drive
mkdir -p "$DRIVE"
trap 'rm -rf "$WORK"' EXIT

source "$TAVIKO_SOURCE_DIR/tests/e2e/checks.sh"
needs_faketime

# install_programs: copies TAVIKO.EXE, DOSTIME.EXE and SCRDUMP.COM to drive C.
install_programs() {
  cp "$TAVIKO_EXE" "$DRIVE/TAVIKO.EXE"
  cp "$DOSTIME_EXE" "$DRIVE/DOSTIME.EXE"
  cp "$SCRDUMP_COM" "$DRIVE/SCRDUMP.COM"
}

# dos_run: runs the DOS commands read from standard input in a headless
# DOSBox session, in C:\ with echo off, with DOSBox's own COMMAND.COM as the
# shell and COMSPEC=Z:\COMMAND.COM; the session ends after the last command.
# The processor is a 386 (DOSBox faults on instructions of later ones);
# the display a VGA, or what DOS_MACHINE names (hercules: monochrome).
# DOS_SERIAL, if set, is the setting of COM1 (serial1 of DOSBox); DOS_MEMSIZE
# the megabytes of memory (16), DOS_XMS false for a machine without XMS and
# EMS (whose extended memory int 15h AH=88h reports).
dos_run() {
  local config=$WORK/dosbox.conf
  {
    cat <<EOF
[sdl]
output=surface
[dosbox]
machine=${DOS_MACHINE:-svga_s3}
memsize=${DOS_MEMSIZE:-16}
[cpu]
core=normal
cputype=386_slow
cycles=fixed 20000
${DOS_SERIAL:+[serial]
serial1=$DOS_SERIAL
}[dos]
xms=${DOS_XMS:-true}
ems=${DOS_XMS:-true}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
@echo off
mount c "$DRIVE"
c:
EOF
    cat
    echo exit
  } >"$config"
  local status=0
  env TZ=UTC FAKETIME="@$DOS_START_TIME" LD_PRELOAD="$FAKETIME_LIB" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$WORK" \
    timeout 120 dosbox -conf "$config" -noconsole -exit </dev/null >"$WORK/dosbox.log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ]; then
    fail "dosbox ended with status $status"
    cat "$WORK/dosbox.log" >&2
    return 1
  fi
}

# screen_row FILE ROW: the 80 characters of a screen row (1-based) in a dump
# written by SCRDUMP.COM, code page 437 bytes.
screen_row() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    print join "", map { substr($d, ($ARGV[1] - 1) * 160 + 2 * $_, 1) } 0 .. 79' "$1" "$2"
}

# screen_mode FILE: the video mode of a dump, in decimal.
screen_mode() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    printf "%d", ord(substr($d, 4002, 1))' "$1"
}

# screen_attributes FILE: the distinct attribute bytes of a dump, in hex.
screen_attributes() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    my %seen; $seen{sprintf "%02X", ord substr($d, 2 * $_ + 1, 1)} = 1 for 0 .. 1999;
    print join " ", sort keys %seen' "$1"
}

# screen_cursor FILE: "row column" (1-based) of the BIOS cursor in a dump.
screen_cursor() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    printf "%d %d", ord(substr($d, 4000, 1)) + 1, ord(substr($d, 4001, 1)) + 1' "$1"
}

# cp437 TEXT: TEXT (UTF-8) in code page 437.
cp437() { printf '%s' "$1" | iconv -f UTF-8 -t CP437; }

# write_config FILE TITLE BASE SLOTS...: a configuration in the drive, with
# TITLE as its first record; each slot "EXT COUNT".
write_config() {
  local file=$1 title=$2 base=$3
  shift 3
  {
    printf '%s\r\n1\r\n%s\r\n' "$title" "$base"
    local slot extension count
    for slot in "$@"; do
      read -r extension count <<<"$slot"
      printf '%s\r\n%s\r\n' "$extension" "$count"
    done
  } >"$DRIVE/$file"
}

# pad TEXT WIDTH: TEXT followed by blanks up to WIDTH bytes.
pad() { printf "%-$2s" "$1"; }
