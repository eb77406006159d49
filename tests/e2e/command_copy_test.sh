#!/usr/bin/env bash
# taviko-command on real files: COPY's forms and DOS messages, the exit
# status, the letter case of new targets, standard input mode, and the safe
# replacement under SIGKILL, SIGTERM and a file size limit, with the removal
# of the temporary files that killed copies leave.
source "$(dirname "$0")/lib.sh"

files="$WORK/files"
mkdir -p "$files/art" "$files/empty"
cd "$files"
printf 'one' >logo1.gif
printf 'two' >logo2.gif
printf 'three' >Logo3.Gif
printf 'banner' >Banner.TXT
printf 'long' >Documents.txt

# expect WHAT STATUS OUTPUT LINE: runs "/C LINE" and compares the exit
# status and the output (CR shown as ^M, the last line end dropped).
expect() {
  local status=0
  "$TAVIKO_COMMAND" "/C $4" >"$WORK/out" 2>"$WORK/err" || status=$?
  check_eq "$1: status" "$2" "$status"
  check_eq "$1: output" "$3" "$(cat -v "$WORK/out")"
}
one='        1 file(s) copied^M'
none='        0 file(s) copied^M'

expect "new target" 0 "$one" "COPY LOGO2.GIF LOGO.GIF"
check_eq "new target takes the source's letter case" "logo.gif" "$(ls | grep -i '^logo\.gif$')"
check_eq "new target content" "two" "$(cat logo.gif)"
expect "existing target" 0 "$one" "copy logo1.gif logo.gif"
check_eq "existing target keeps its host name" "logo.gif" "$(ls | grep -i '^logo\.gif$')"
check_eq "existing target content" "one" "$(cat logo.gif)"
expect "mixed-case host name" 0 "$one" "COPY LOGO3.GIF BANNER.TXT /Y"
check_eq "replaced under its host name" "Banner.TXT" "$(ls | grep -i '^banner\.txt$')"
check_eq "replaced content" "three" "$(cat Banner.TXT)"
expect "written lower case" 0 "$one" "COPY LOGO2.GIF Mixed.gif"
check_eq "written letter case kept" "Mixed.gif" "$(ls | grep -i '^mixed\.gif$')"
expect "switches" 0 "$one" "COPY /B LOGO1.GIF/V NEW.GIF /-Y"
expect "an 8.3 alias" 0 "$one" "COPY DOCUME~1.TXT ART\\DOC.TXT"
check_eq "alias content, name in the source's case" "long" "$(cat art/Doc.txt)"
expect "into a directory" 0 "$one" "COPY LOGO1.GIF ART"
check_eq "into a directory: name" "one" "$(cat art/logo1.gif)"
# A trailing ? also matches no character, so LOGO.GIF is among the matches;
# the files are listed in directory order, the count comes last.
status=0
"$TAVIKO_COMMAND" "/C COPY LOGO?.GIF EMPTY\\" >"$WORK/out" || status=$?
check_eq "wildcard into a directory: status" 0 "$status"
check_eq "wildcard into a directory: listing" "LOGO.GIF^M LOGO1.GIF^M LOGO2.GIF^M LOGO3.GIF^M" \
  "$(cat -v "$WORK/out" | sed -n 1,4p | LC_ALL=C sort | xargs)"
check_eq "wildcard into a directory: count" "        4 file(s) copied^M" "$(cat -v "$WORK/out" | tail -n 1)"
check_eq "wildcard copies" "Logo3.Gif logo.gif logo1.gif logo2.gif" \
  "$(cd empty && LC_ALL=C ls | xargs)"
mkdir template
expect "template target" 0 "LOGO3.GIF^M"$'\n'"$one" "COPY LOGO3.* TEMPLATE\\LOGO.*"
check_eq "template target name" "Logo.Gif" "$(cd template && ls)"

expect "missing source" 1 "File not found - LOGO9.GIF^M"$'\n'"$none" "COPY LOGO9.GIF LOGO.GIF"
check_eq "missing source leaves the target" "one" "$(cat logo.gif)"
expect "onto itself" 1 "File cannot be copied onto itself^M"$'\n'"$none" "COPY LOGO1.GIF logo1.gif"
check_eq "onto itself leaves the file" "one" "$(cat logo1.gif)"
printf 'locked' >locked.gif
chmod a-w locked.gif
expect "read-only target" 1 "Access denied - LOCKED.GIF^M"$'\n'"$none" "COPY LOGO1.GIF LOCKED.GIF"
check_eq "read-only target unchanged" "locked" "$(cat locked.gif)"
printf 'dot file' >.profile
expect "hidden target" 1 "Access denied - PROFIL~1^M"$'\n'"$none" "COPY LOGO1.GIF PROFIL~1"
check_eq "hidden target unchanged" "dot file" "$(cat .profile)"
rm .profile
expect "missing directory" 1 "Path not found - NOPE\\X.GIF^M"$'\n'"$none" "COPY LOGO1.GIF NOPE\\X.GIF"
expect "unknown switch" 1 "Invalid switch - /Z^M" "COPY LOGO1.GIF X.GIF /Z"
expect "other command" 1 "Bad command or file name^M" "DEL LOGO1.GIF"
expect "empty line" 0 "" ""

# Drive letters through TAVIKO_DRIVES.
mkdir -p "$WORK/d"
status=0
TAVIKO_DRIVES="C=/;D=$WORK/d" "$TAVIKO_COMMAND" "/C COPY LOGO1.GIF D:\\ONE.GIF" >"$WORK/out" ||
  status=$?
check_eq "copy to drive D" "0 one" "$status $(cat "$WORK/d/one.gif" 2>/dev/null)"

# Standard input: lines until EXIT; the status tells whether all went well.
status=0
printf 'COPY LOGO1.GIF A.GIF\r\nCOPY LOGO9.GIF B.GIF\r\nexit\r\nCOPY LOGO1.GIF C.GIF\r\n' |
  "$TAVIKO_COMMAND" >"$WORK/out" || status=$?
check_eq "stdin: status" 1 "$status"
check_eq "stdin: copies up to EXIT" "a.gif" "$(ls | grep -i -E '^[abc]\.gif$' | xargs)"
status=0
printf 'COPY LOGO2.GIF D.GIF\n' | "$TAVIKO_COMMAND" >"$WORK/out" || status=$?
check_eq "stdin: end of input" "0 two" "$status $(cat d.gif)"

# The source is only read.
before=$(stat -c '%Y %s %a' logo2.gif)
"$TAVIKO_COMMAND" "/C COPY LOGO2.GIF E.GIF" >/dev/null
check_eq "source untouched" "$before" "$(stat -c '%Y %s %a' logo2.gif)"

# A file size limit below the source: the old target stays, nothing is left.
random_bytes 200000 big.bin >big.bin
printf 'old target' >target.bin
status=0
(ulimit -f 20 && "$TAVIKO_COMMAND" "/C COPY BIG.BIN TARGET.BIN") >"$WORK/out" || status=$?
check_eq "size limit: status" 1 "$status"
check_eq "size limit: message" "Insufficient disk space^M"$'\n'"$none" "$(cat -v "$WORK/out")"
check_eq "size limit: old target" "old target" "$(cat target.bin)"
check_eq "size limit: no temporary file" "" "$(ls -A | grep '^\.' || true)"

# Killed at random moments: the target is always one whole version. A
# SIGKILL leaves its temporary file; the next copy into the directory
# removes it, and until then it is no part of the DOS view: the real file
# taviko-config keeps its alias TAVIKO~1.
mkdir "$WORK/kill" "$WORK/copies"
cd "$WORK/kill"
random_bytes 30000000 a.bin >a.bin
random_bytes 30000000 b.bin >b.bin
printf 'old' >live.bin
cp live.bin old.bin
printf 'config' >taviko-config
torn=0
most_left=0
alias_moved=0
temporaries() { ls -A | grep -c '^\.taviko-copy-' || true; }
for i in $(seq 1 16); do
  source=$([ $((i % 2)) -eq 0 ] && echo A.BIN || echo B.BIN)
  signal=$([ "$i" -le 10 ] && echo KILL || echo TERM)
  # timeout sends the one signal to its own child only, never to a later
  # process that took a finished copy's process id.
  random_below 100
  timeout --foreground -s "$signal" "0.0$(printf %02d "$RANDOM_PICK")" \
    "$TAVIKO_COMMAND" "/C COPY $source LIVE.BIN" >/dev/null 2>&1 || true
  if ! cmp -s live.bin old.bin && ! cmp -s live.bin a.bin && ! cmp -s live.bin b.bin; then
    torn=$((torn + 1))
  fi
  left=$(temporaries)
  [ "$left" -gt "$most_left" ] && most_left=$left
  rm -f "$WORK/copies/cfg.txt"
  "$TAVIKO_COMMAND" "/C COPY TAVIKO~1 ..\\COPIES\\CFG.TXT" >/dev/null 2>&1 || true
  [ "$(cat "$WORK/copies/cfg.txt" 2>/dev/null)" == config ] || alias_moved=$((alias_moved + 1))
done
check_eq "killed copies never leave a torn target" 0 "$torn"
check_eq "temporary files at a time (each copy removes those left before)" yes \
  "$([ "$most_left" -le 1 ] && echo yes || echo "$most_left")"
check_eq "the alias of a real file never moves" 0 "$alias_moved"
"$TAVIKO_COMMAND" "/C COPY A.BIN LIVE.BIN" >/dev/null
check_eq "a whole copy removes what a kill left" "a.bin b.bin live.bin old.bin taviko-config" \
  "$(ls -A | xargs)"
check_file_eq "a whole copy after the kills" a.bin live.bin

# Another copy's temporary file is removed only when its owner is provably
# gone (a process of this host that no longer runs), also by a copy that
# fails; one of a running process, one of another host and one of the older
# form without an owner stay.
stale=".taviko-copy-$(owner_part "$(ended_pid)")"
busy=".taviko-copy-$(owner_part $$)"
away=".taviko-copy-$(owner_part 12 $(($(date +%s) - 3600)) another-host)"
printf 'left' >"$stale"
printf 'busy' >"$busy"
printf 'away' >"$away"
printf 'older' >.taviko-copy-Older1
status=0
(ulimit -f 20 && "$TAVIKO_COMMAND" "/C COPY B.BIN LIVE.BIN") >"$WORK/out.txt" || status=$?
check_eq "a failed copy beside temporary files: message" \
  "Insufficient disk space^M"$'\n'"$none" "$(cat -v "$WORK/out.txt")"
check_eq "the temporary files of owners not gone stay, the stale one goes" \
  "$(printf '%s\n' "$busy" "$away" .taviko-copy-Older1 a.bin b.bin live.bin old.bin taviko-config | LC_ALL=C sort | xargs)" \
  "$(LC_ALL=C ls -A | xargs)"
rm -f "$busy" "$away" .taviko-copy-Older1

# SIGTERM removes the temporary file on its way out.
left=0
for i in $(seq 1 12); do
  random_below 100
  timeout --foreground -s TERM "0.0$(printf %02d "$RANDOM_PICK")" \
    "$TAVIKO_COMMAND" "/C COPY A.BIN LIVE.BIN" >/dev/null 2>&1 || true
  if ls -A | has_match '^\.taviko-copy-'; then left=$((left + 1)); fi
  rm -f .taviko-copy-*
done
check_eq "SIGTERM leaves no temporary file" 0 "$left"

# File descriptors: a copy deep down a tree needs a few, not one per
# directory above it, and says so when it has too few; a whole rotation
# works at ulimit -n 10.
deep="$WORK/d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12"
mkdir -p "$deep"
printf 'variant' >"$deep/welcome1.ans"
printf 'old' >"$deep/welcome.ans"
status=0
(cd "$deep" && ulimit -n 10 && exec "$TAVIKO_COMMAND" "/C COPY WELCOME1.ANS WELCOME.ANS") \
  >"$WORK/out" 2>&1 || status=$?
check_eq "ulimit -n 10: copied" "0 $one" "$status $(cat -v "$WORK/out")"
check_eq "ulimit -n 10: the target" variant "$(cat "$deep/welcome.ans")"
printf 'old' >"$deep/welcome.ans"
status=0
(cd "$deep" && ulimit -n 5 && exec "$TAVIKO_COMMAND" "/C COPY WELCOME1.ANS WELCOME.ANS") \
  >"$WORK/out" 2>&1 || status=$?
check_eq "ulimit -n 5: too many open files" "1 Too many open files^M" "$status $(cat -v "$WORK/out")"
check_eq "ulimit -n 5: the target as it was" old "$(cat "$deep/welcome.ans")"
write_config "$deep/TAVIKO.CFG" WELCOME ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
status=0
(cd "$deep" && ulimit -n 10 && COMSPEC="$TAVIKO_COMMAND" exec "$TAVIKO" </dev/null) \
  >"$WORK/out" 2>"$WORK/err" || status=$?
check_eq "ulimit -n 10: a rotation replaces the live file" "0 variant" \
  "$status $(cat "$deep/welcome.ans")"
check_eq "ulimit -n 10: nothing on standard error" "" "$(cat "$WORK/err")"
finish
