#!/usr/bin/env bash
# A whole rotation on real files with taviko-command as the interpreter:
# each live file in use ends up as its chosen variant, byte for byte and
# under its own host name; in stream mode the interpreter's output and the
# messages keep their order; at 80x25 each output starts at row 14 + k,
# column 1, its message at column 28, and the run ends at row 21, column 1.
source "$(dirname "$0")/lib.sh"

# setup DIR: lower-case host files, a configuration in upper case.
setup() {
  local dir=$1 ext n
  rm -rf "$dir"
  mkdir -p "$dir"
  printf 'Taviko test\r\n1\r\nLOGO\r\nGIF\r\n3\r\nTXT\r\n2\r\nN/A\r\n0\r\nANS\r\n1\r\nn/a\r\n0\r\n' \
    >"$dir/TAVIKO.CFG"
  for ext in gif txt ans; do
    printf 'live %s' "$ext" >"$dir/logo.$ext"
    for n in 1 2 3; do
      random_bytes $((1000 * n + 7)) "logo$n.$ext" >"$dir/logo$n.$ext"
    done
  done
  (cd "$dir" && md5sum logo[0-9].* >"$WORK/variants.md5")
}

# check_rotated DIR: every live file in use is one of its variants, the
# variants are unchanged, and no name but the live ones was added.
check_rotated() {
  local dir=$1 ext count n found
  for spec in gif:3 txt:2 ans:1; do
    ext=${spec%:*}
    count=${spec#*:}
    found=""
    for n in $(seq 1 "$count"); do
      if cmp -s "$dir/logo.$ext" "$dir/logo$n.$ext"; then found=$n; fi
    done
    if [ -n "$found" ]; then pass; else fail "logo.$ext is none of its variants 1..$count"; fi
  done
  (cd "$dir" && md5sum --quiet -c "$WORK/variants.md5") || fail "a variant changed"
  check_eq "host names" "TAVIKO.CFG logo.ans logo.gif logo.txt logo1.ans logo1.gif logo1.txt \
logo2.ans logo2.gif logo2.txt logo3.ans logo3.gif logo3.txt" "$(cd "$dir" && LC_ALL=C ls -A | xargs)"
}

# check_chosen DIR TEXT: each live file in use is byte for byte the variant
# that its message in TEXT names, and all three messages are there.
check_chosen() {
  local dir=$1 found=0 n ext
  while read -r n ext; do
    found=$((found + 1))
    ext=$(printf '%s' "$ext" | tr 'A-Z' 'a-z')
    check_file_eq "logo.$ext is the chosen logo$n.$ext" "$dir/logo$n.$ext" "$dir/logo.$ext"
  done < <(printf '%s' "$2" | grep -o '(LOGO[0-9]*\.[A-Z]* copied to LOGO\.[A-Z]*)' |
    sed 's/^(LOGO\([0-9]*\)\.\([A-Z]*\) .*/\1 \2/')
  check_eq "messages that name a chosen variant" 3 "$found"
}

# Stream mode.
setup "$WORK/stream"
status=0
(cd "$WORK/stream" && COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >"$WORK/out.bin" </dev/null) || status=$?
check_eq "stream: exit status" 0 "$status"
check_rotated "$WORK/stream"
check_chosen "$WORK/stream" "$(tr -d '\r\n' <"$WORK/out.bin")"
check_eq "stream: output then message, in slot order" \
  "(LOGOn.GIF copied to LOGO.GIF) (LOGOn.TXT copied to LOGO.TXT) (LOGOn.ANS copied to LOGO.ANS)" \
  "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o '        1 file(s) copied(LOGO[^)]*)' |
    sed 's/.*copied(/(/; s/LOGO[0-9]/LOGOn/' | xargs)"

# Two runs in a row rotate again from what the first left.
status=0
(cd "$WORK/stream" && COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >"$WORK/out.bin" </dev/null) || status=$?
check_eq "second run: exit status" 0 "$status"
check_rotated "$WORK/stream"
check_chosen "$WORK/stream" "$(tr -d '\r\n' <"$WORK/out.bin")"

# The extension * and the empty extension: the interpreter gets LOGO1.*
# and LOGO1. as written, a template target and a name without extension.
odd="$WORK/odd"
mkdir -p "$odd"
printf 'Taviko test\r\n1\r\nLOGO\r\n*\r\n0\r\n\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$odd/TAVIKO.CFG"
printf 'g1' >"$odd/logo1.gif"
printf 't1' >"$odd/logo1.txt"
printf 'n1' >"$odd/logo1"
printf 'old' >"$odd/logo.gif"
printf 'old' >"$odd/logo.ans"
status=0
(cd "$odd" && COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >"$WORK/out.bin" </dev/null) || status=$?
check_eq "odd extensions: exit status" 0 "$status"
# LOGO.ANS has no variant: the deletion kept it and the run puts it back.
check_eq "odd extensions: live files" "logo=n1 logo.ans=old logo.gif=g1 logo.txt=t1" \
  "$(cd "$odd" && for f in logo logo.*; do printf '%s=%s ' "$f" "$(cat "$f")"; done | xargs)"
check_eq "odd extensions: messages" "(LOGO1.* copied to LOGO.*) (LOGO1. copied to LOGO.)" \
  "$(tr -d '\r\n' <"$WORK/out.bin" | grep -o '(LOGO[^)]*)' | xargs)"

# As a scheduler runs it: no controlling terminal, no input, output to a
# file, a bare environment. It never waits for anyone and rotates as usual.
setup "$WORK/unattended"
status=0
(cd "$WORK/unattended" &&
  timeout 20 setsid -w env -i PATH=/usr/bin:/bin COMSPEC="$TAVIKO_COMMAND" \
    "$TAVIKO" >"$WORK/unattended.out" 2>&1 </dev/null) || status=$?
check_eq "unattended: exit status" 0 "$status"
check_rotated "$WORK/unattended"
check_chosen "$WORK/unattended" "$(tr -d '\r\n' <"$WORK/unattended.out")"

# The screen at 80x25.
setup "$WORK/screen"
tmux_run "$WORK/screen" env COMSPEC="$TAVIKO_COMMAND" "$TAVIKO"
check_eq "screen: exit status" 0 "$(tmux_status)"
check_rotated "$WORK/screen"
check_chosen "$WORK/screen" "$(tmux_screen | sed -n '15,19p')"
row() { tmux_row "$1" | sed 's/LOGO[0-9]/LOGOn/'; }
check_eq "row 15" "        1 file(s) copied   (LOGOn.GIF copied to LOGO.GIF)" "$(row 15)"
check_eq "row 16" "        1 file(s) copied   (LOGOn.TXT copied to LOGO.TXT)" "$(row 16)"
check_eq "row 17 (slot not in use)" "" "$(row 17)"
check_eq "row 18" "        1 file(s) copied   (LOGOn.ANS copied to LOGO.ANS)" "$(row 18)"
check_eq "row 19 (slot not in use)" "" "$(row 19)"
check_eq "cursor at the end" "21 1" "$(tmux_cursor | cut -d' ' -f1,2)"
finish
