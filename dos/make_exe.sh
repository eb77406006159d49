#!/usr/bin/env bash
# Makes a DOS .EXE from a linked image. The runtime libraries' hints for
# control-flow protection (endbr32, rdsspd, incsspd: no-ops where it is off)
# become 4-byte no-ops (a 386 has no such instruction), the image is cut out
# flat, and the real-mode start-up is put in front of it with its MZ header.
# Usage: make_exe.sh IMAGE.elf OUTPUT.EXE START.asm
set -euo pipefail
elf=$1 exe=$2 start=$3
work="$exe.parts"
mkdir -p "$work"

objcopy -O binary "$elf" "$work/image.bin"

objdump -d --no-show-raw-insn -M intel "$elf" > "$work/image.dis"
# Instructions that neither a 386 with a coprocessor nor the runtime's
# emulation (CMOVcc, see cpu_emulation.cpp) can carry out. std::random_device
# probes the processor with CPUID before it uses it; the program has none.
awk '/^[0-9a-f]+ <.*>:$/ { function_name = $2 }
     (/\t(fcmov[a-z]*|fu?comip?|cpuid|rdtsc|sysenter|movbe)/ || /[ ,]x?mm[0-7]/) &&
     function_name !~ /random_device/ {
       print function_name, $0; found = 1 }
     END { exit found }' "$work/image.dis" >&2 || {
  echo "make_exe.sh: the image uses instructions that a 386 does not have" >&2
  exit 1
}
grep -E $'^ *[0-9a-f]+:\t(endbr32|rdsspd|incsspd)' "$work/image.dis" | sed -E 's/^ *([0-9a-f]+):.*/\1/' > "$work/endbr.txt" || true
perl -e '
  my ($image, $list) = @ARGV;
  open my $in, "<", $list or die;
  open my $out, "+<:raw", $image or die;
  while (my $hex = <$in>) {
    chomp $hex;
    seek $out, hex($hex), 0;
    read $out, my $bytes, 4;
    die "not a protection hint at $hex\n" unless $bytes =~ /^\xF3\x0F(\x1E|\xAE)/;
    seek $out, hex($hex), 0;
    print $out "\x8D\x74\x26\x00";  # lea esi, [esi + 0]
  }' "$work/image.bin" "$work/endbr.txt"

memory=$(printf "%d" "0x$(nm "$elf" | awk '$3 == "__bss_end" { print $1 }')")
nasm -f bin -I "$(dirname "$start")/" -DIMAGE="\"$work/image.bin\"" -DIMAGE_MEMORY="$memory" -o "$exe" "$start"
