#!/usr/bin/env bash
# The aliases a run hands to taviko-command (TAVIKO_ALIASES): the real
# hand-over from a run reaches the same files, and a hint that is stale,
# made up or aimed at another entry gives what taviko-command finds by
# reading the directory itself.
source "$(dirname "$0")/lib.sh"

area="$WORK/area"
mkdir -p "$area/screen saver area" "$area/screen two"
cd "$area"
printf 'saver' >"screen saver area/welcome2.ans"
printf 'two' >"screen two/welcome2.ans"
ln -s / evil

# The hint a real run hands over for SCREEN~1, caught by a stand-in
# interpreter.
cat >"$WORK/dump.sh" <<'EOF'
#!/bin/sh
printf '%s' "$TAVIKO_ALIASES" >"$HINT_FILE"
EOF
chmod +x "$WORK/dump.sh"
write_config TAVIKO.CFG 'SCREEN~1\WELCOME' ANS 1 N/A 0 N/A 0 N/A 0 N/A 0
HINT_FILE="$WORK/hint" COMSPEC="$WORK/dump.sh" "$TAVIKO" </dev/null >/dev/null 2>&1
hint=$(cat "$WORK/hint")
check_eq "the run hands over SCREEN~1" "SCREEN~1	screen saver area" "$(cut -f 2,3 <<<"$hint")"

# copied HINT: what COPY SCREEN~1\WELCOME2.ANS ..\out.ans copies with the
# hint (the copy goes outside the directory of the alias, which it would
# otherwise change).
copied() {
  rm -f ../out.ans
  TAVIKO_ALIASES="$1" "$TAVIKO_COMMAND" '/C COPY SCREEN~1\WELCOME2.ANS ..\out.ans' >/dev/null
  cat ../out.ans
}
# forged NAME: the run's hint with SCREEN~1 given to the entry NAME, its
# file and the directory's change time as they are now.
forged() {
  local ids
  ids=$(stat -c '%d	%i' "$1")
  printf '%s\tSCREEN~1\t%s\t%s\t%s\t%s' "$(cut -f 1 <<<"$hint")" "$1" "$ids" \
    "$(stat -c '%d	%i' .)" "$(stat -c '%.9Z' . | tr -d .)"
}

check_eq "no hint" saver "$(copied "")"
check_eq "the run's hint" saver "$(copied "$hint")"
check_eq "a hint that is not well formed" saver "$(copied "garbage	SCREEN~1")"
check_eq "a hint giving the alias to a link out of the tree" saver "$(copied "$(forged evil)")"
check_eq "a hint for another directory" saver \
  "$(copied "$(sed "s|^[^\t]*|$area/screen two|" <<<"$hint")")"
# Another program makes a name that takes SCREEN~1 after the run looked.
mkdir "screen a"
printf 'earlier' >"screen a/welcome2.ans"
check_eq "a stale hint" earlier "$(copied "$hint")"
check_eq "no hint, after the change" earlier "$(copied "")"
finish
