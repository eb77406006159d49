#!/usr/bin/env bash
# taviko-check.exe under wine predicts what cmd.exe does with long names:
# it reads each name of a copy line as written, by long or short name in
# any letter case, and applies no 8.3 rule. Each case is checked against a
# real run of taviko.exe through wine's cmd.exe on the same files.
source "$(dirname "$0")/wine_lib.sh"

# long_case NAME BASE EXT FILES EXPECTED_STATUS CHECK_LINE LIVE WANTED
# FILES: "host-name=content ..."; LIVE: the host file to read after the
# run; WANTED: its content then.
long_case() {
  local name=$1 base=$2 ext=$3 files=$4 expected=$5 line=$6 live=$7 wanted=$8 entry status=0
  local dir="$WORK/$name"
  mkdir "$dir"
  cd "$dir"
  printf '%s\r\n' x 0 "$base" "$ext,1" "N/A,0" "N/A,0" "N/A,0" "N/A,0" >TAVIKO.CFG
  for entry in $files; do printf '%s' "${entry#*=}" >"${entry%%=*}"; done
  timeout 60 "$WINE" "$TAVIKO_CHECK" >"$WORK/$name.check" </dev/null || status=$?
  check_eq "$name: taviko-check's exit status" "$expected" "$status"
  if grep -F -- "$line" "$WORK/$name.check" >/dev/null; then
    pass
  else
    fail "$name: no line '$line': $(cat "$WORK/$name.check")"
  fi
  timeout 60 "$WINE" "$TAVIKO" >/dev/null </dev/null || true
  check_eq "$name: $live after a run" "$wanted" "$(cat "$live" 2>/dev/null)"
}

long_case html WELCOME HTML "welcome.html=old welcome1.html=new" 0 \
  "exists: cmd.exe copies the host file welcome1.html" welcome.html new
grep -F "cmd.exe's COPY overwrites the host file welcome.html" "$WORK/html.check" >/dev/null &&
  pass || fail "html: the live file's host file not named: $(cat "$WORK/html.check")"

long_case stem WELCOMESCREEN ANS "welcomescreen.ans=old welcomescreen1.ans=new" 0 \
  "exists: cmd.exe copies the host file welcomescreen1.ans" welcomescreen.ans new

long_case new_stem WELCOMESCREEN ANS "welcomescreen1.ans=new" 0 \
  "so it makes a new file WELCOMESCREEN.ANS" WELCOMESCREEN.ANS new

# The run deletes Welcome.ans by its DOS name; cmd.exe makes the new file
# under the name as written.
long_case mixed_case WELCOME ANS "Welcome.ans=old welcome1.ANS=new" 0 \
  "a run deletes it" WELCOME.ANS new

# The copy fails, and the run puts back the live file it had deleted.
long_case short_only WELCOME HTML "WELCOME.HTM=old WELCOME1.HTM=new" 2 \
  "no host file has the long or short name WELCOME1.HTML" WELCOME.HTM old

finish
