#!/usr/bin/env bash
# --help and --version of every program: the text on standard output,
# nothing on standard error, exit status 0, and for taviko nothing drawn
# (no frame, no escape sequence, on a terminal too). Any other option is
# refused as GNU programs refuse it, with exit status 2, before anything is
# read or drawn; for taviko and taviko-check it is a configuration name
# only when such a file exists.
source "$(dirname "$0")/lib.sh"

version=$(sed -n 's/^project(taviko VERSION \([0-9.]*\).*/\1/p' "$TAVIKO_SOURCE_DIR/CMakeLists.txt")
check_eq "the project's version" 2.1.0 "$version"
cd "$WORK"

for program in taviko taviko-check taviko-command; do
  case $program in
    taviko) path=$TAVIKO ;;
    taviko-check) path=$TAVIKO_CHECK ;;
    taviko-command) path=$TAVIKO_COMMAND ;;
  esac
  for option in --help " --help " --version; do
    status=0
    "$path" $option >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    check_eq "$program [$option]: exit status" 0 "$status"
    check_eq "$program [$option]: standard error" "" "$(cat "$WORK/err")"
    if LC_ALL=C grep -q $'\x1b\|\r' "$WORK/out"; then
      fail "$program [$option]: escape sequences or CR in the output"
    else
      pass
    fi
    case $option in
      *help*)
        if grep -q "^Usage: $program " "$WORK/out" && grep -q -- "--version" "$WORK/out"; then
          pass
        else
          fail "$program [$option]: no usage: $(cat "$WORK/out")"
        fi
        ;;
      *)
        check_eq "$program --version" "$program (Taviko) $version" "$(cat "$WORK/out")"
        ;;
    esac
  done
done

# taviko's usage says how failures are seen.
"$TAVIKO" --help >"$WORK/usage"
if grep -q "standard error" "$WORK/usage" && grep -q "taviko-check" "$WORK/usage"; then pass; else
  fail "the usage does not say where failures go"
fi
# On POSIX /? is a name, as any other word.
"$TAVIKO" "/?" >"$WORK/slash.out" 2>"$WORK/slash.err" </dev/null || true
check_eq "/? on POSIX: the configuration report" \
  "taviko: /? cannot be read: the name breaks the DOS name rules or holds a wildcard" \
  "$(cat "$WORK/slash.err")"

# Bad options, in every program: two lines on standard error, nothing on
# standard output, exit status 2.
for program in taviko taviko-check taviko-command; do
  case $program in
    taviko) path=$TAVIKO ;;
    taviko-check) path=$TAVIKO_CHECK ;;
    taviko-command) path=$TAVIKO_COMMAND ;;
  esac
  while IFS='|' read -r tail complaint; do
    status=0
    "$path" $tail >"$WORK/bad.out" 2>"$WORK/bad.err" </dev/null || status=$?
    check_eq "$program [$tail]: exit status" 2 "$status"
    check_eq "$program [$tail]: standard output" "" "$(cat "$WORK/bad.out")"
    check_eq "$program [$tail]: standard error" \
      "$program: $complaint"$'\n'"Try '$program --help' for more information." "$(cat "$WORK/bad.err")"
  done <<'EOF_CASES'
-h|invalid option -- 'h'
-x MY.CFG|invalid option -- 'x'
--verbose|unrecognized option '--verbose'
--word=1|unrecognized option '--word=1'
--help=x|option '--help' doesn't allow an argument
EOF_CASES
  # An abbreviation is the option; only the first word counts.
  for tail in --he "--help x"; do
    "$path" $tail >"$WORK/short.out" 2>/dev/null </dev/null || true
    if grep -q "^Usage: $program " "$WORK/short.out"; then pass; else fail "$program [$tail]: no usage"; fi
  done
done

# A tail that begins with "-" names the configuration when such a file
# exists (and after "--"); otherwise nothing is read: a planted
# configuration of that name elsewhere is not opened.
printf '%s\r\n' TAVIKO 0 "$WORK/NONE" N/A 0 N/A 0 N/A 0 N/A 0 N/A 0 >"$WORK/-k.cfg"
for tail in -k.cfg "-- -k.cfg"; do
  status=0
  "$TAVIKO" $tail >"$WORK/dash.out" 2>"$WORK/dash.err" </dev/null || status=$?
  check_eq "taviko [$tail]: exit status" 0 "$status"
  check_eq "taviko [$tail]: standard error" "" "$(cat "$WORK/dash.err")"
  if LC_ALL=C grep -q "Error accessing" "$WORK/dash.out"; then fail "taviko [$tail]: not read"; else pass; fi
  status=0
  "$TAVIKO_CHECK" $tail >"$WORK/dash.out" 2>"$WORK/dash.err" </dev/null || status=$?
  check_eq "taviko-check [$tail]: exit status" 0 "$status"
done
status=0
"$TAVIKO" -- -missing.cfg >"$WORK/dash.out" 2>"$WORK/dash.err" </dev/null || status=$?
check_eq "taviko -- -missing.cfg: the configuration report" \
  "taviko: -MISSING.CFG cannot be read: the file does not exist" "$(cat "$WORK/dash.err")"

# A bad option on a terminal draws nothing.
tmux_run "$WORK" "$TAVIKO" -h
check_eq "terminal, -h: exit status" 2 "$(tmux_status)"
tmux_screen >"$WORK/screen.txt"
if grep -q "TAVIKO v2.1" "$WORK/screen.txt"; then fail "terminal, -h: the frame was drawn"; else pass; fi
if grep -q "Try 'taviko --help' for more information." "$WORK/screen.txt"; then pass; else
  fail "terminal, -h: $(cat "$WORK/screen.txt")"
fi

# On a terminal the screen is never touched: the usage is all there is.
tmux_run "$WORK" "$TAVIKO" --help
check_eq "terminal: exit status" 0 "$(tmux_status)"
check_eq "terminal: the usage's first line on row 1" "Usage: taviko [CONFIG]" "$(tmux_row 1)"
tmux_screen >"$WORK/screen.txt"
if grep -q "TAVIKO v2.1" "$WORK/screen.txt"; then fail "terminal: the frame was drawn"; else pass; fi

finish
