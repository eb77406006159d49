#!/usr/bin/env bash
# taviko-check on real files: a good configuration (0), one that cannot be
# read (1), one saved with Unix line ends (1) and one whose count is larger
# than the variants present (2), each told apart by the exit status and
# explained: the record, its line, the missing variant. It changes nothing.
# Also --help and --version of taviko-check and taviko-command.
source "$(dirname "$0")/lib.sh"
: "${TAVIKO_CHECK:?the path of the taviko-check executable}"
version=$(sed -n "s/^project(taviko VERSION \([0-9.]*\).*/\1/p" "$TAVIKO_SOURCE_DIR/CMakeLists.txt")

demo="$WORK/demo"
cp -R "$TAVIKO_SOURCE_DIR/demo/files" "$demo"
(cd "$demo" && ls -l --time-style=full-iso && md5sum ./*) >"$WORK/before.txt"

# check NAME [ARGS...]: runs taviko-check in the demo as a scheduler would;
# its output in $WORK/NAME.txt, the status in $status.
check() {
  local name=$1
  shift
  status=0
  (cd "$demo" && env -i PATH=/usr/bin:/bin COMSPEC="$TAVIKO_COMMAND" "$TAVIKO_CHECK" "$@" \
    >"$WORK/$name.txt" 2>&1 </dev/null) || status=$?
}
said() { grep -qF -- "$2" "$WORK/$1.txt" && pass || fail "$1 does not say: $2"; }

check good
check_eq "good: exit status" 0 "$status"
said good "  3 base path, line 3, column 1: 9 bytes \"WELCOME\r\n\" -> \"WELCOME\""
said good "  the pick can choose 1, 2, 3"
said good "WELCOME3.MSG: exists (host path $demo/welcome3.msg)"
said good "host path $TAVIKO_COMMAND: exists and can be started"
said good "Result: a run replaces every live file in use"

check missing NOSUCH.CFG
check_eq "missing: exit status" 1 "$status"
said missing "error: the open fails: the file does not exist"
said missing "Error accessing Specified file 'NOSUCH.CFG' Please check"

# A host directory with a long name is seen through its alias only.
mkdir -p "$WORK/long-named"
cp "$demo/TAVIKO.CFG" "$WORK/long-named/"
check long_dir "$WORK/long-named/TAVIKO.CFG"
check_eq "long directory name: exit status" 1 "$status"
said long_dir "error: the open fails: no directory has the DOS name of the one it is in"
said long_dir "  hint: the host directory long-named is reached only by its alias LONG-N~1: write LONG-N~1 in its place"
# A live file and variants whose directory only an alias reaches, and a
# live file whose long host name only an alias reaches: each named with
# the alias it has, never as missing or as a file the copy makes.
cp "$demo"/welcome*.ans "$WORK/long-named/"
printf '%s\r\n' x 0 "$WORK/long-named/WELCOME" "ANS,3" N/A,0 N/A,0 N/A,0 N/A,0 >"$WORK/LONGDIR.CFG"
check long_base "$WORK/LONGDIR.CFG"
check_eq "base path through a long directory name: exit status" 2 "$status"
said long_base "  problem: its directory C:$(echo "$WORK" | tr a-z/ A-Z/)/LONG-NAM.ED/ does not exist: the host directory long-named is reached only by its alias LONG-N~1"
said long_base "WELCOME1.ANS: missing: its directory C:"
if grep -q "does not exist yet" "$WORK/long_base.txt"; then fail "long_base: the live file is said to be made"; else pass; fi
mkdir "$WORK/html"
for n in "" 1 2; do echo "page $n" >"$WORK/html/welcome$n.html"; done
printf '%s\r\n' x 0 WELCOME "HTML,2" N/A,0 N/A,0 N/A,0 N/A,0 >"$WORK/html/TAVIKO.CFG"
status=0
(cd "$WORK/html" && "$TAVIKO_CHECK" >"$WORK/html.txt" 2>&1 </dev/null) || status=$?
check_eq "a long live name: exit status" 2 "$status"
said html "  problem: no file has its DOS name, WELCOME.HTM: the host file welcome.html is reached only by its alias WELCOM~1.HTM"
if grep -q "does not exist yet" "$WORK/html.txt"; then fail "html: the live file is said to be made"; else pass; fi

tr -d '\r' <"$demo/TAVIKO.CFG" >"$demo/UNIX.CFG"
check unix unix.cfg
check_eq "Unix line ends: exit status" 1 "$status"
said unix "warning: line feeds without a carriage return were taken into record 1 (reserved text)"
said unix "error: record 2 (reserved number) at line 14, column 1 fails: the file ends after record 1"

sed 's/^2\r$/5\r/' "$demo/TAVIKO.CFG" >"$demo/MANY.CFG"
check many many.cfg
check_eq "count too large: exit status" 2 "$status"
said many "Slot 5: extension \"NFO\", count 5"
said many "WELCOME3.NFO: missing"
said many "problem: a run that picks 3 (WELCOME3.NFO) leaves WELCOME.NFO missing"
said many "Result: a run may leave a live file missing or unchanged (slot 5)"

# A wildcard in the base path: the deletion takes the variants too, so
# none is left for the copy, though all exist before the run.
printf 'x\r\n1\r\nWEL*\r\nTXT\r\n3\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\nN/A\r\n0\r\n' \
  >"$demo/STAR.CFG"
check star star.cfg
check_eq "wildcard base path: exit status" 2 "$status"
said star "$demo/welcome2.txt): a run deletes it"
said star "WEL*2.TXT: missing when the copy runs"
said star "Result: a run may leave a live file missing or unchanged (slot 1)"

rm "$demo/UNIX.CFG" "$demo/MANY.CFG" "$demo/STAR.CFG"
(cd "$demo" && ls -l --time-style=full-iso && md5sum ./*) >"$WORK/after.txt"
check_file_eq "the checker changes nothing" "$WORK/before.txt" "$WORK/after.txt"

# Without COMSPEC a run starts the taviko-command beside taviko; the checker
# says which.
mkdir -p "$WORK/bin"
cp "$TAVIKO_CHECK" "$WORK/bin/taviko-check"
status=0
(cd "$demo" && env -i "$WORK/bin/taviko-check" >"$WORK/beside.txt" 2>&1 </dev/null) || status=$?
check_eq "no interpreter beside it: exit status" 2 "$status"
said beside "Interpreter: no COMSPEC and no \\COMMAND.COM: the host's own, $WORK/bin/taviko-command"
cp "$TAVIKO_COMMAND" "$WORK/bin/taviko-command"
status=0
(cd "$demo" && env -i "$WORK/bin/taviko-check" >"$WORK/beside.txt" 2>&1 </dev/null) || status=$?
check_eq "taviko-command beside it: exit status" 0 "$status"

for program in "$TAVIKO_CHECK" "$TAVIKO_COMMAND"; do
  name=$(basename "$program")
  status=0
  out=$("$program" --help) || status=$?
  check_eq "$name --help: exit status" 0 "$status"
  check_eq "$name --help: usage first" "Usage: $name" "$(printf '%s\n' "$out" | sed -n 1p | cut -d' ' -f1,2)"
  check_eq "$name --version" "$name (Taviko) $version" "$("$program" --version)"
done
check_eq "taviko-command /?" "$("$TAVIKO_COMMAND" --help)" "$("$TAVIKO_COMMAND" /?)"
finish
