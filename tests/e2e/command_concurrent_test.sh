#!/usr/bin/env bash
# Two rotations started together in one directory, as overlapping scheduled
# runs do, many times over, with taviko-command as the interpreter: no live
# file is ever missing or torn afterwards, no copy reports a failure (a
# target that another run put in place meanwhile is replaced like any
# existing one), neither run writes a line on standard error (a live file
# that the other run took away meanwhile is no failure), and no temporary or
# kept file is left behind.
source "$(dirname "$0")/lib.sh"

dir="$WORK/pair"
mkdir -p "$dir"
cd "$dir"
write_config TAVIKO.CFG LOGO GIF 3 TXT 2 N/A 0 ANS 2 N/A 0
for ext in gif txt ans; do
  for n in 1 2 3; do random_bytes $((100000 * n + 7)) "logo$n.$ext" >"logo$n.$ext"; done
done
md5sum logo[0-9].* >"$WORK/variants.md5"

# whole EXT COUNT: whether logo.EXT is byte for byte one of its variants.
whole() {
  local n
  for n in $(seq 1 "$2"); do cmp -s "logo.$1" "logo$n.$1" && return 0; done
  return 1
}

pairs=${TAVIKO_PAIRS:-100}
false_failures=0
error_lines=0
broken=0
for i in $(seq 1 "$pairs"); do
  COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >"$WORK/a.out" 2>"$WORK/a.err" </dev/null &
  first=$!
  COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >"$WORK/b.out" 2>"$WORK/b.err" </dev/null &
  second=$!
  wait "$first" || fail "pair $i: the first run did not end with status 0"
  wait "$second" || fail "pair $i: the second run did not end with status 0"
  for out in a b; do
    if LC_ALL=C grep -qaE 'Write error|Access denied|0 file\(s\) copied|not found' "$WORK/$out.out"; then
      false_failures=$((false_failures + 1))
      [ "$false_failures" -le 3 ] && LC_ALL=C grep -aoE '[A-Z][a-z]+ (error|denied|not found)[^(]*|0 file\(s\) copied' \
        "$WORK/$out.out" | sed -n 1,3p >&2
    fi
  done
  for err in a b; do
    if [ -s "$WORK/$err.err" ]; then
      error_lines=$((error_lines + $(wc -l <"$WORK/$err.err")))
      [ "$error_lines" -le 3 ] && head -n 3 "$WORK/$err.err" >&2
    fi
  done
  for spec in gif:3 txt:2 ans:2; do
    whole "${spec%:*}" "${spec#*:}" || broken=$((broken + 1))
  done
done
check_eq "copies that reported a failure" 0 "$false_failures"
check_eq "lines on standard error" 0 "$error_lines"
check_eq "live files missing or torn" 0 "$broken"
md5sum --quiet -c "$WORK/variants.md5" && pass || fail "a variant changed"
check_eq "names left" "TAVIKO.CFG logo.ans logo.gif logo.txt logo1.ans logo1.gif logo1.txt \
logo2.ans logo2.gif logo2.txt logo3.ans logo3.gif logo3.txt" "$(LC_ALL=C ls -A | xargs)"
finish
