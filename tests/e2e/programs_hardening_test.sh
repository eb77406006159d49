#!/usr/bin/env bash
# The built programs are hardened as they ship: position-independent
# executables (ELF type DYN, flagged PIE), with a GNU_RELRO segment and every
# relocation done at the start (BIND_NOW), and taviko-command a static PIE
# (no interpreter, no shared library) where the toolchain links one
# (TAVIKO_STATIC_PIE=1 from the build). A running taviko-command has its
# RELRO pages read-only by the time it reads its first command line.
source "$(dirname "$0")/lib.sh"
needs readelf binutils

: "${TAVIKO_CHECK:?the path of the taviko-check executable}"
: "${TAVIKO_STATIC_PIE:?whether the build links taviko-command as a static PIE (1 or 0)}"

for program in "$TAVIKO" "$TAVIKO_COMMAND" "$TAVIKO_CHECK"; do
  name=$(basename "$program")
  LC_ALL=C readelf -hW "$program" >"$WORK/header.txt"
  LC_ALL=C readelf -lW "$program" >"$WORK/segments.txt"
  LC_ALL=C readelf -dW "$program" >"$WORK/dynamic.txt"
  if has_match -E '^ +Type: +DYN ' <"$WORK/header.txt"; then pass; else
    fail "$name: not a position-independent executable ($(grep Type: "$WORK/header.txt"))"
  fi
  if has_match -E '\(FLAGS_1\) +Flags: .*\bPIE\b' <"$WORK/dynamic.txt"; then pass; else
    fail "$name: no PIE flag"
  fi
  if has_match -E '^ +GNU_RELRO ' <"$WORK/segments.txt"; then pass; else fail "$name: no GNU_RELRO"; fi
  if has_match -E '\(FLAGS\) +.*\bBIND_NOW\b' <"$WORK/dynamic.txt" &&
    has_match -E '\(FLAGS_1\) +Flags: .*\bNOW\b' <"$WORK/dynamic.txt"; then pass; else
    fail "$name: not bound at the start (no BIND_NOW / FLAGS_1 NOW)"
  fi
  if has_match -E '^ +GNU_STACK .* RW  ' <"$WORK/segments.txt"; then pass; else
    fail "$name: the stack is executable"
  fi
done

# taviko-command: a static PIE.
LC_ALL=C readelf -lW "$TAVIKO_COMMAND" >"$WORK/segments.txt"
LC_ALL=C readelf -dW "$TAVIKO_COMMAND" >"$WORK/dynamic.txt"
if [ "$TAVIKO_STATIC_PIE" = 1 ]; then
  if has_match -E '^ +INTERP ' <"$WORK/segments.txt"; then
    fail "taviko-command: has a program interpreter, so is no static PIE"
  else
    pass
  fi
  if has_match NEEDED <"$WORK/dynamic.txt"; then
    fail "taviko-command: needs shared libraries: $(grep NEEDED "$WORK/dynamic.txt" | tr -s ' ' | tr '\n' ' ')"
  else
    pass
  fi
else
  echo "SKIP: the static PIE checks of taviko-command: this toolchain links no static PIE" \
    "(or the build is instrumented), so it is linked dynamically"
fi

# relro_range PROGRAM: the start and end (hex, relative to the load address)
# of the pages that the RELRO segment makes read-only: from its start,
# rounded down to a page, to its end, rounded down.
relro_range() {
  local page vaddr size
  page=$(getconf PAGESIZE)
  read -r vaddr size < <(LC_ALL=C readelf -lW "$1" | awk '$1 == "GNU_RELRO" { print $3, $6 }')
  printf '%d %d\n' $(((vaddr) / page * page)) $(((vaddr + size) / page * page))
}

# A taviko-command that waits for its first command line on a pipe: its
# mappings over the RELRO range are not writable.
mkfifo "$WORK/commands"
"$TAVIKO_COMMAND" <"$WORK/commands" >"$WORK/command.out" 2>&1 &
command_pid=$!
exec 3>"$WORK/commands"
binary=$(realpath "$TAVIKO_COMMAND")
waiting=no
for ((tries = 0; tries < 500; tries++)); do
  if [ "$(readlink "/proc/$command_pid/exe" 2>/dev/null)" = "$binary" ] &&
    [ "$(awk '{ print $3 }' "/proc/$command_pid/stat" 2>/dev/null)" = S ]; then
    waiting=yes
    break
  fi
  sleep 0.01
done
check_eq "taviko-command waits for a command line" yes "$waiting"
cp "/proc/$command_pid/maps" "$WORK/maps" 2>/dev/null || : >"$WORK/maps"
echo EXIT >&3
exec 3>&-
status=0
wait "$command_pid" || status=$?
check_eq "taviko-command's exit status after EXIT" 0 "$status"

read -r relro_start relro_end < <(relro_range "$TAVIKO_COMMAND")
if [ "$relro_end" -le "$relro_start" ]; then
  fail "taviko-command: its RELRO segment covers no whole page"
else
  # The load address: 0 for a program fixed at its link addresses, else the
  # start of the mapping of the file's first bytes.
  base=0
  LC_ALL=C readelf -hW "$TAVIKO_COMMAND" | has_match -E '^ +Type: +EXEC ' || base=$(awk -v path="$binary" '$6 == path && $3 == "00000000" { split($1, a, "-"); print a[1]; exit }' \
    "$WORK/maps")
  if [ -z "$base" ]; then
    fail "taviko-command: its image is not in its mappings"
  else
    start=$((16#$base + relro_start)) end=$((16#$base + relro_end))
    covered=0 writable=""
    while read -r range perms _; do
      from=$((16#${range%-*})) to=$((16#${range#*-}))
      [ "$to" -gt "$start" ] && [ "$from" -lt "$end" ] || continue
      covered=$((covered + (to < end ? to : end) - (from > start ? from : start)))
      [[ "$perms" == ?w* ]] && writable+=" $range"
    done <"$WORK/maps"
    check_eq "bytes of the RELRO pages mapped" $((end - start)) "$covered"
    check_eq "writable mappings over the RELRO pages" "" "$writable"
  fi
fi
finish
