#!/usr/bin/env bash
# taviko.exe and taviko-check.exe under wine: /?, --help and --version print
# the usage or the version (CR LF, from the C library's text mode) and end
# with status 0, drawing nothing; a bad option ends with status 2;
# taviko-check predicts what cmd.exe makes
# of forward slashes in the base path.
source "$(dirname "$0")/wine_lib.sh"

version=$(sed -n 's/^project(taviko VERSION \([0-9.]*\).*/\1/p' "$TAVIKO_SOURCE_DIR/CMakeLists.txt")
mkdir "$WORK/run"
cd "$WORK/run"
for program in "$TAVIKO" "$TAVIKO_CHECK"; do
  name=$(basename "$program" .exe)
  for option in "/?" --help --version; do
    status=0
    timeout 60 "$WINE" "$program" "$option" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    check_eq "$name $option: exit status" 0 "$status"
    tr -d '\r' <"$WORK/out" >"$WORK/text"
    case $option in
      --version) check_eq "$name --version" "$name (Taviko) $version" "$(cat "$WORK/text")" ;;
      *)
        if grep -q "^Usage: $name " "$WORK/text" && grep -F -- "/?, --help" "$WORK/text" >/dev/null; then
          pass
        else
          fail "$name $option: no usage naming /?: $(cat "$WORK/text")"
        fi
        ;;
    esac
    if LC_ALL=C grep $'\x1b' "$WORK/out" >/dev/null; then fail "$name $option: escapes"; else pass; fi
  done
done

# A bad option: GNU's two lines on standard error, status 2, nothing on
# standard output.
for program in "$TAVIKO" "$TAVIKO_CHECK"; do
  name=$(basename "$program" .exe)
  status=0
  timeout 60 "$WINE" "$program" --word >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
  check_eq "$name --word: exit status" 2 "$status"
  check_eq "$name --word: standard output" "" "$(cat "$WORK/out")"
  check_eq "$name --word: standard error" \
    "$name: unrecognized option '--word'"$'\n'"Try '$name --help' for more information." \
    "$(tr -d '\r' <"$WORK/err")"
done

# C:/ style base path: cmd.exe would read /RUN as a switch of COPY.
printf '%s\r\n' x 0 "C:/RUN/WELCOME" "ANS,1" "N/A,0" "N/A,0" "N/A,0" "N/A,0" >TAVIKO.CFG
echo one >welcome1.ans
status=0
timeout 60 "$WINE" "$TAVIKO_CHECK" >"$WORK/check.out" </dev/null || status=$?
check_eq "forward slashes: taviko-check's exit status" 2 "$status"
if grep -F "holds forward slashes: the interpreter reads /RUN as a switch of COPY" "$WORK/check.out" >/dev/null &&
  grep -F 'write C:\RUN\WELCOME' "$WORK/check.out" >/dev/null; then
  pass
else
  fail "forward slashes: not predicted: $(cat "$WORK/check.out")"
fi

finish
