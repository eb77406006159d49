#!/usr/bin/env bash
# Faulty configurations as people write them: for each, the one line on
# standard error of an unattended run (exit status 0 all the same) and
# the lines of taviko-check, each checked for the fix it names.
source "$(dirname "$0")/lib.sh"

# config NAME LINE...: a directory NAME holding TAVIKO.CFG with these lines
# (CR LF ends), the variants welcome1.ans and welcome2.ans beside it.
config() {
  local name=$1
  shift
  mkdir -p "$WORK/$name"
  printf '%s\r\n' "$@" >"$WORK/$name/TAVIKO.CFG"
  echo one >"$WORK/$name/welcome1.ans"
  echo two >"$WORK/$name/welcome2.ans"
}

# expect NAME TAIL ERR_TEXT CHECK_TEXT: in $WORK/NAME, `taviko TAIL` says
# "taviko: ERR_TEXT" (its start) on standard error, and taviko-check TAIL
# prints a line holding CHECK_TEXT.
expect() {
  local name=$1 tail=$2 said=$3 checked=$4 status=0 line
  (cd "$WORK/$name" && env -i PATH=/usr/bin:/bin COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" $tail \
    >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null) || status=$?
  check_eq "$name: exit status of the run" 0 "$status"
  line=$(cat "$WORK/$name.err")
  if [[ "$line" == "taviko: $said"* ]]; then pass; else
    fail "$name: standard error [$line], expected [taviko: $said...]"
  fi
  (cd "$WORK/$name" && env -i PATH=/usr/bin:/bin COMSPEC="$TAVIKO_COMMAND" "$TAVIKO_CHECK" $tail \
    >"$WORK/$name.check" 2>&1 </dev/null) || true
  if grep -F -- "$checked" "$WORK/$name.check" >/dev/null; then pass; else
    fail "$name: taviko-check does not say [$checked]: $(cat "$WORK/$name.check")"
  fi
}

good=(x 0 WELCOME "ANS,2" "N/A,0" "N/A,0" "N/A,0" "N/A,0")

mkdir "$WORK/missing"
expect missing "" "TAVIKO.CFG cannot be read: the file does not exist" \
  "error: the open fails: the file does not exist"

config lf "${good[@]}"
printf '%s\n' "${good[@]}" >"$WORK/lf/TAVIKO.CFG"
expect lf "" \
  "TAVIKO.CFG cannot be read: the file ends after record 6; its lines end in LF only: save it with CR LF line ends, e.g. sed -i 's/\$/\\r/' $WORK/lf/TAVIKO.CFG" \
  "save it with CR LF line ends, e.g. sed -i 's/\$/\\r/' $WORK/lf/TAVIKO.CFG"
# The command it names mends the file.
(cd "$WORK/lf" && sed -i 's/$/\r/' "$WORK/lf/TAVIKO.CFG")
status=0
(cd "$WORK/lf" && "$TAVIKO_CHECK" >/dev/null) || status=$?
check_eq "lf: taviko-check after the named command" 0 "$status"

# The shipped example with LF line ends: its explanatory text happens to
# give thirteen records, so the run goes on with them as the rules read
# them; its first line on standard error is taviko-check's warning, fix
# included.
mkdir "$WORK/lfexample"
tr -d '\r' <"$TAVIKO_SOURCE_DIR/examples/TAVIKO.CFG" >"$WORK/lfexample/TAVIKO.CFG"
(cd "$WORK/lfexample" && env -i PATH=/usr/bin:/bin COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" \
  >/dev/null 2>"$WORK/lfexample.err" </dev/null) || true
(cd "$WORK/lfexample" && "$TAVIKO_CHECK" >"$WORK/lfexample.check" 2>&1 </dev/null) || true
warning=$(sed -n 's/^warning: //p' "$WORK/lfexample.check")
if [[ "$warning" == "line feeds without a carriage return were taken into records "*"e.g. sed -i 's/\$/\\r/' $WORK/lfexample/TAVIKO.CFG" ]]; then
  pass
else
  fail "lfexample: taviko-check's warning [$warning]"
fi
check_eq "lfexample: the run's first line" "taviko: TAVIKO.CFG: warning: $warning" "$(head -1 "$WORK/lfexample.err")"

config bom "${good[@]}"
printf '\xef\xbb\xbf' | cat - "$WORK/bom/TAVIKO.CFG" >"$WORK/bom/new" && mv "$WORK/bom/new" "$WORK/bom/TAVIKO.CFG"
status=0
(cd "$WORK/bom" && COMSPEC="$TAVIKO_COMMAND" "$TAVIKO" >/dev/null 2>"$WORK/bom.err" </dev/null) || status=$?
check_eq "bom: the run reads it" "0 []" "$status [$(cat "$WORK/bom.err")]"
(cd "$WORK/bom" && "$TAVIKO_CHECK" >"$WORK/bom.check") || true
if grep -F "byte order mark (EF BB BF)" "$WORK/bom.check" >/dev/null; then pass; else
  fail "bom: no hint: $(cat "$WORK/bom.check")"
fi

config blank x 0 WELCOME "ANS 2" "N/A,0" "N/A,0" "N/A,0" "N/A,0"
expect blank "" "TAVIKO.CFG cannot be read: the file ends after record 12" \
  "hint: record 4 (extension 1) holds 'ANS 2': a blank is no separator; write ANS,2"

config comment "# the welcome screens" "${good[@]}"
status=0
(cd "$WORK/comment" && "$TAVIKO_CHECK" >"$WORK/comment.check") || status=$?
if grep -F "record 1 (reserved text) holds '# the welcome screens': the configuration has no comment lines; delete that line" \
  "$WORK/comment.check" >/dev/null; then pass; else
  fail "comment: no hint: $(cat "$WORK/comment.check")"
fi

config long x 0 WELCOMESCREEN "ANS,1" "N/A,0" "N/A,0" "N/A,0" "N/A,0"
echo one >"$WORK/long/welcomescreen1.ans"
(cd "$WORK/long" && "$TAVIKO_CHECK" >"$WORK/long.check") || true
if grep -F "the host file welcomescreen1.ans is reached only by its alias WELCOM~1.ANS: rename it to a name of at most eight characters before the dot" \
  "$WORK/long.check" >/dev/null; then pass; else
  fail "long: no hint: $(cat "$WORK/long.check")"
fi

config html x 0 WELCOME "HTML,2" "N/A,0" "N/A,0" "N/A,0" "N/A,0"
echo one >"$WORK/html/welcome1.html"
echo two >"$WORK/html/welcome2.html"
(cd "$WORK/html" && "$TAVIKO_CHECK" >"$WORK/html.check") || true
if grep -F "the host file welcome1.html is reached only by its alias WELCOM~1.HTM: rename it to an 8.3 name such as welcome1.htm, and write the extension HTM" \
  "$WORK/html.check" >/dev/null; then pass; else
  fail "html: no hint: $(cat "$WORK/html.check")"
fi
# A variant that is simply not there: the host name looked for, and where.
config absent x 0 WELCOME "ANS,3" "N/A,0" "N/A,0" "N/A,0" "N/A,0"
(cd "$WORK/absent" && "$TAVIKO_CHECK" >"$WORK/absent.check") || true
if grep -F "WELCOME3.ANS: missing: no host file named WELCOME3.ANS in any letter case in $WORK/absent" \
  "$WORK/absent.check" >/dev/null; then pass; else
  fail "absent: the names looked for not said: $(cat "$WORK/absent.check")"
fi

config conf "${good[@]}"
mv "$WORK/conf/TAVIKO.CFG" "$WORK/conf/rotation.conf"
expect conf rotation.conf \
  "ROTATION.CONF cannot be read: the file does not exist; the host file rotation.conf is reached only by its alias ROTATI~1.CON: name it ROTATI~1.CON" \
  "hint: the host file rotation.conf is reached only by its alias ROTATI~1.CON: name it ROTATI~1.CON, or rename it to an 8.3 name such as rotation.con"
# The alias it names works.
status=0
(cd "$WORK/conf" && "$TAVIKO_CHECK" 'ROTATI~1.CON' >/dev/null) || status=$?
check_eq "conf: taviko-check with the alias" 0 "$status"

# A blank in the base path: the copy line falls apart.
config blanks x 0 "SUB DIR\\WELCOME" "ANS,1" "N/A,0" "N/A,0" "N/A,0" "N/A,0"
status=0
(cd "$WORK/blanks" && "$TAVIKO_CHECK" >"$WORK/blanks.check") || status=$?
check_eq "blanks: taviko-check's exit status" 2 "$status"
if grep -F "holds a blank: the interpreter splits the copy line there" "$WORK/blanks.check" >/dev/null; then
  pass
else
  fail "blanks: not predicted: $(cat "$WORK/blanks.check")"
fi

# Forward slashes are separators for taviko-command: no problem on POSIX.
config slashes x 0 "$WORK/slashes/WELCOME" "ANS,2" "N/A,0" "N/A,0" "N/A,0" "N/A,0"
status=0
(cd "$WORK/slashes" && env -i COMSPEC="$TAVIKO_COMMAND" "$TAVIKO_CHECK" >"$WORK/slashes.check") || status=$?
check_eq "slashes: taviko-check's exit status on POSIX" 0 "$status"

finish
