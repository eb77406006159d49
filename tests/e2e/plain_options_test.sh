#!/usr/bin/env bash
# --help and --version of every program: the text on standard output,
# nothing on standard error, exit status 0, and for taviko nothing drawn
# (no frame, no escape sequence, on a terminal too). Any other tail,
# such as -h, still names the configuration.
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

# Anything else is a configuration name, as ever.
for tail in -h --helpme "--help x"; do
  status=0
  "$TAVIKO" $tail >"$WORK/other.out" 2>"$WORK/other.err" </dev/null || status=$?
  check_eq "[$tail]: exit status" 0 "$status"
  upper=$(printf '%s' "$tail" | tr a-z A-Z)
  if LC_ALL=C grep -qF "Error accessing Specified file '$upper' Please check" "$WORK/other.out"; then
    pass
  else
    fail "[$tail]: not taken as the configuration's name"
  fi
done

# On a terminal the screen is never touched: the usage is all there is.
tmux_run "$WORK" "$TAVIKO" --help
check_eq "terminal: exit status" 0 "$(tmux_status)"
check_eq "terminal: the usage's first line on row 1" "Usage: taviko [CONFIG]" "$(tmux_row 1)"
tmux_screen >"$WORK/screen.txt"
if grep -q "TAVIKO v2.1" "$WORK/screen.txt"; then fail "terminal: the frame was drawn"; else pass; fi

finish
