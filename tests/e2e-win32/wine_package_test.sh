#!/usr/bin/env bash
# The Windows package: cpack makes a .zip of the cross build with the
# stripped executables, the README, the manual pages as CR LF text and the
# examples; the taviko.exe from it rotates a copy of the demo under wine.
source "$(dirname "$0")/wine_lib.sh"

needs cpack cmake
needs x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64

build=$(dirname "$TAVIKO")
cpack --config "$build/CPackConfig.cmake" -B "$WORK/packages" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$WORK/cpack.log")"
version=$(sed -n 's/^project(taviko VERSION \([0-9.]*\).*/\1/p' "$TAVIKO_SOURCE_DIR/CMakeLists.txt")
zips=("$WORK"/packages/taviko-"$version"-win64.zip)
check_eq "one zip" 1 "${#zips[@]}"
mkdir "$WORK/unzipped"
(cd "$WORK/unzipped" && cmake -E tar xf "${zips[0]}")
top=("$WORK"/unzipped/taviko-*-win64)
for file in taviko.exe README.md docs/guide.md docs/design.md LICENSE taviko.txt examples/TAVIKO.CFG examples/login.cmd \
  run-demo.cmd demo/files/TAVIKO.CFG demo/files/welcome1.ans; do
  if [ -f "$top/$file" ]; then pass; else fail "$file not in the zip"; fi
done
if [ -f "$build/taviko-check.exe" ]; then
  for file in taviko-check.exe taviko-check.txt; do
    if [ -f "$top/$file" ]; then pass; else fail "$file not in the zip"; fi
  done
fi
if x86_64-w64-mingw32-objdump -h "$top/taviko.exe" | has_match 'debug_'; then
  fail "taviko.exe not stripped"
else
  pass
fi
page="$top/taviko.txt"
if grep -q $'^NAME\r$' "$page" && grep -q $'^       taviko - rotate' "$page"; then pass; else
  fail "taviko.txt: not the rendered page"
fi
if LC_ALL=C grep -q $'\b\|\x1b' "$page"; then fail "taviko.txt: overstrikes or escapes left"; else pass; fi
if LC_ALL=C grep -qv $'\r$' "$page"; then fail "taviko.txt: a line without CR LF"; else pass; fi

# The zipped program, with wine's cmd.exe as the interpreter.
cp -R "$TAVIKO_SOURCE_DIR/demo/files" "$WORK/demo"
cp "$top/examples/TAVIKO.CFG" "$WORK/demo/TAVIKO.CFG"
for live in "$WORK"/demo/welcome.*; do echo stale >"$live"; done
cd "$WORK/demo"
status=0
timeout 120 "$WINE" "$top/taviko.exe" >"$WORK/run.out" </dev/null || status=$?
check_eq "run: exit status" 0 "$status"
# cmd.exe writes the new live files in upper case.
shopt -s nocaseglob
check_eq "live files" 4 "$(ls "$WORK"/demo/welcome.* | wc -l)"
for live in "$WORK"/demo/welcome.*; do
  found=
  for variant in "$WORK"/demo/welcome[0-9]."${live##*.}"; do
    cmp -s "$live" "$variant" && found=$variant
  done
  if [ -n "$found" ]; then pass; else fail "$(basename "$live") is no variant after the run"; fi
done

# The zipped demo: run-demo.cmd rotates a scratch copy of demo\files, whose
# files stay as they were.
cp -R "$top/demo/files" "$WORK/demo-before"
status=0
(cd "$top" && timeout 180 "$WINE" cmd /c run-demo.cmd >"$WORK/demo.out" 2>"$WORK/demo.err" </dev/null) ||
  status=$?
check_eq "run-demo.cmd: exit status" 0 "$status"
tr -d '\r' <"$WORK/demo.out" >"$WORK/demo.txt"
held=$(LC_ALL=C grep -c 'holds WELCOME[0-9]\.\|holds welcome[0-9]\.' "$WORK/demo.txt" || true)
check_eq "run-demo.cmd: each live file holds a variant ($(tail -5 "$WORK/demo.txt"))" 4 "$held"
if grep -q "under wine the box characters need a UTF-8 LANG" "$WORK/demo.txt"; then pass; else
  fail "run-demo.cmd: no word of LANG under wine"
fi
# The variant it names is the one the second run copied (the last of the
# run's own lines for that extension).
for extension in ans txt msg nfo; do
  upper=$(echo "$extension" | tr a-z A-Z)
  copied=$(LC_ALL=C grep -ao "(WELCOME[0-9]\.$upper copied to WELCOME\.$upper)" "$WORK/demo.txt" | tail -1 |
    sed 's/^(\(WELCOME[0-9]\).*/\1/')
  named=$(LC_ALL=C sed -n "s/^  welcome\.$extension holds \(welcome[0-9]\)\.$extension\$/\1/p" "$WORK/demo.txt")
  check_eq "run-demo.cmd: welcome.$extension holds the variant copied last" "$copied" \
    "$(echo "$named" | tr a-z A-Z)"
done
# The sizes of one extension's variants differ, which is what the script
# compares first (wine's fc /b finds two different files equal).
for extension in ans txt msg nfo; do
  sizes=$(stat -c %s "$top"/demo/files/welcome[0-9]."$extension")
  check_eq "the demo's $extension variants differ in size" "$(echo "$sizes" | wc -l)" \
    "$(echo "$sizes" | sort -u | wc -l)"
done
if diff -r "$WORK/demo-before" "$top/demo/files" >/dev/null; then pass; else
  fail "run-demo.cmd changed the zipped demo"
fi

finish
