#!/usr/bin/env bash
# A run deletes the live file of every slot in use, through the DOS view of
# the host files, and nothing else; also from a working directory whose host
# path has long names.
source "$(dirname "$0")/lib.sh"

# remaining DIR: the names in DIR, sorted, on one line (the files a
# deletion keeps aside left out).
remaining() {
  (cd "$1" && LC_ALL=C ls -A | grep -v '^\.taviko-kept-' | tr '\n' ' ' | sed 's/ $//' || true)
}

# The interpreter copies nothing: it notes the names that the deletions left
# in $WATCHED when it is first started; as nothing replaces them, the run
# puts every deleted file back afterwards.
printf '%s\n' '#!/usr/bin/env bash' \
  '[ -e "$SNAPSHOT" ] || (cd "$WATCHED" && LC_ALL=C ls -A | grep -v "^\.taviko-kept-" |' \
  '  tr "\n" " " | sed "s/ \$//" >"$SNAPSHOT" || true)' >"$WORK/snapshot.sh"
chmod +x "$WORK/snapshot.sh"
export SNAPSHOT="$WORK/snapshot"

# run_taviko DIR [TAIL [WATCHED]]: one run in DIR with C: mapped to $WORK/c
# and that interpreter, watching WATCHED (DIR unless given); afterwards
# $WORK/snapshot holds what the deletions left, and WATCHED is as before.
run_taviko() {
  local status=0 before
  export WATCHED=${3:-$1}
  before=$(remaining "$WATCHED")
  rm -f "$SNAPSHOT"
  (cd "$1" && env COMSPEC="$WORK/snapshot.sh" TAVIKO_DRIVES="C=$WORK/c" "$TAVIKO" ${2:+"$2"} >"$WORK/out.bin" 2>"$WORK/err.txt" </dev/null) ||
    status=$?
  check_eq "exit status in $1" 0 "$status"
  check_eq "every deleted file is put back in $WATCHED" "$before" "$(remaining "$WATCHED")"
  check_eq "nothing is left kept in $WATCHED" "" "$(cd "$WATCHED" && ls -A | grep '^\.taviko-kept-' || true)"
}

here="$WORK/c/My Documents/BBS Screens"
mkdir -p "$here"

# Slots: a read-only live file, HTML, N/A, a lower-case extension, ASC.
touch "$here/welcome.htm" "$here/welcome.ans" "$here/WELCOME.ASC" "$here/welcome1.ans" \
  "$here/welcome2.htm" "$here/welcome.n" "$here/other.ans" "$here/welcome.txt"
chmod a-w "$here/welcome.txt"
write_config "$here/taviko.cfg" "WELCOME" TXT 1 HTML 2 n/a 1 ans 2 ASC 1
run_taviko "$here"
check_eq "live files of the slots in use deleted, the read-only one kept" "other.ans taviko.cfg welcome.n welcome.txt welcome1.ans welcome2.htm" \
  "$(cat "$SNAPSHOT")"

# The extension * takes every ordinary file of the stem and none of its
# variants; directories, pipes and hidden files are no ordinary files.
rm -f "$here"/*
touch "$here/welcome" "$here/welcome.ans" "$here/WELCOME.X" "$here/welcome1.ans" \
  "$here/welcome12.ans" "$here/welcomex" "$here/.welcome" "$here/welcome.html"
mkdir "$here/welcome.d"
mkfifo "$here/welcome.p"
write_config "$WORK/c/star.cfg" 'C:\MYDOCU~1\BBSSCR~1\WELCOME' '*' 2 N/A 1 N/A 1 N/A 1 N/A 1
run_taviko "$here" 'C:\STAR.CFG'
check_eq "the stem with any extension or none" \
  ".welcome welcome.d welcome.html welcome.p welcome1.ans welcome12.ans welcomex" \
  "$(cat "$SNAPSHOT")"

# A stem of nine characters never deletes anything; nor does a directory
# component of nine, which is looked for as SCREENSX.Y.
rm -rf "$here"/* "$here"/.welcome
mkdir -p "$WORK/c/screensxy"
touch "$here/longstemx.ans" "$here/LONGSTEM.X" "$here/LONGSTEM.ANS" "$here/LONGSTEM.XAN" \
  "$WORK/c/screensxy/welcome.ans"
write_config "$here/nine.cfg" 'longstemx' ANS 1 '*' 1 N/A 1 N/A 1 N/A 1
run_taviko "$here" nine.cfg
check_eq "nine-character stem" "LONGSTEM.ANS LONGSTEM.X LONGSTEM.XAN longstemx.ans nine.cfg" \
  "$(cat "$SNAPSHOT")"
write_config "$here/dir.cfg" 'C:\SCREENSXY\WELCOME' ANS 1 N/A 1 N/A 1 N/A 1 N/A 1
run_taviko "$here" dir.cfg "$WORK/c/screensxy"
check_eq "nine-character directory" "welcome.ans" "$(cat "$SNAPSHOT")"

# Without a drive setting C: is the host root, and the working directory is
# reached through the short forms of every directory above it.
touch "$here/plain.ans" "$here/plain1.ans"
write_config "$here/plain.cfg" 'plain' ANS 1 N/A 1 N/A 1 N/A 1 N/A 1
status=0
rm -f "$SNAPSHOT"
(cd "$here" && WATCHED="$here" env -u TAVIKO_DRIVES COMSPEC="$WORK/snapshot.sh" "$TAVIKO" plain.cfg >"$WORK/out.bin" 2>"$WORK/err.txt" </dev/null) ||
  status=$?
check_eq "exit status with C: as the host root" 0 "$status"
check_eq "deleted with C: as the host root" "no yes" \
  "$(grep -qw 'plain\.ans' "$SNAPSHOT" && echo yes || echo no) $(grep -qw 'plain1\.ans' "$SNAPSHOT" && echo yes || echo no)"
check_eq "put back with C: as the host root" yes "$([ -e "$here/plain.ans" ] && echo yes || echo no)"

finish
