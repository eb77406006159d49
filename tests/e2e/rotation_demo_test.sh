#!/usr/bin/env bash
# The bundled demo: it rotates a scratch copy (the repository's files never
# change), its configuration reads, and its runs show different picks.
source "$(dirname "$0")/lib.sh"

demo="$TAVIKO_SOURCE_DIR/demo"
(cd "$demo/files" && md5sum * >"$WORK/before.md5")
build=$(dirname "$TAVIKO")
status=0
"$demo/run-demo.sh" "$build" >"$WORK/out" </dev/null 2>&1 || status=$?
check_eq "demo: exit status" 0 "$status"
(cd "$demo/files" && md5sum --quiet -c "$WORK/before.md5") || fail "the demo changed its own files"
check_eq "demo: no file added" "$(wc -l <"$WORK/before.md5")" "$(ls "$demo/files" | wc -l)"
runs=$(grep -c '^== after run' "$WORK/out" || true)
check_eq "demo: runs until the picks differ" "yes" "$([ "$runs" -ge 2 ] && echo yes || echo no)"
last_two=$(grep '^== after run' "$WORK/out" | tail -n 2 | sed 's/.*:  *//' | sort -u | wc -l)
check_eq "demo: the last two runs differ" 2 "$last_two"
check_eq "demo: every live file in use is a variant" 0 \
  "$(grep '^== after run' "$WORK/out" | grep -c ' - ' || true)"
check_eq "demo: four messages per run" "$((4 * runs))" \
  "$(tr -d '\r\n' <"$WORK/out" | grep -o 'copied to WELCOME\.' | wc -l)"
finish
