#!/usr/bin/env bash
# The FreeDOS package TAVIKO.ZIP as the DOS build makes it: exactly the
# files FDINST is to install, with 8.3 names, each in a method FDINST
# unpacks; the program as built; the package's record with FreeDOS's
# fields; every text DOS text (CR LF, code page 437) made from its source:
# the manual from taviko(1), the example configuration, the logon batch and
# the licence. The renderer's conversion to code page 437 is checked on a
# small page of its own. (tests/dos-machine/run.sh's fdinst scenario installs
# and removes the package with FDINST on FreeDOS.)
set -euo pipefail
export LC_ALL=C
: "${TAVIKO_SOURCE_DIR:?the source directory}"
: "${TAVIKO_EXE:?the path of TAVIKO.EXE}"
: "${TAVIKO_ZIP:?the path of TAVIKO.ZIP}"
source "$TAVIKO_SOURCE_DIR/tests/e2e/checks.sh"
needs unzip unzip
needs iconv libc-bin
needs groff groff-base
needs col bsdextrautils
if [ ! -f "$TAVIKO_ZIP" ]; then
  echo "FAIL: $TAVIKO_ZIP not made: the DOS build needs packages zip groff-base bsdextrautils" >&2
  exit 1
fi

work=$(mktemp -d /tmp/taviko-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The entries, in the package's order, and nothing else (no directory
# entries: FDINST makes the directories).
expected="APPINFO/TAVIKO.LSM
BIN/TAVIKO.EXE
DOC/TAVIKO/LICENSE.TXT
DOC/TAVIKO/LOGON.BAT
DOC/TAVIKO/TAVIKO.CFG
DOC/TAVIKO/TAVIKO.TXT"
check_eq "the entries" "$expected" "$(unzip -Z1 "$TAVIKO_ZIP")"
unzip -tq "$TAVIKO_ZIP" >"$work/test.txt" 2>&1 && pass || fail "unzip -t: $(cat "$work/test.txt")"

# Every name 8.3 in upper case, as DOS lists it (FDINST refuses others).
while read -r entry; do
  IFS=/ read -r -a parts <<<"$entry"
  for part in "${parts[@]}"; do
    [[ "$part" =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]] && pass || fail "$entry: $part is no 8.3 name"
  done
done < <(unzip -Z1 "$TAVIKO_ZIP")
# Stored or deflated (the methods FDINST unpacks; it has no LZMA), none
# encrypted; made as on DOS (-k): no Unix owner or permissions.
# zipinfo's lines: attributes, version, system, size, kind (T or B when
# encrypted), method, date, time, name.
entry_lines() { unzip -Zs "$TAVIKO_ZIP" | awk 'NF == 9 && $1 ~ /^[-d]/'; }
check_eq "entries listed" 6 "$(entry_lines | wc -l)"
check_eq "entries neither deflated nor stored" "" \
  "$(entry_lines | awk '$6 !~ /^(def[NXFS]|stor)$/ { print $9 ": " $6 }')"
check_eq "entries not made on FAT (DOS)" "" "$(entry_lines | awk '$3 != "fat" { print $9 }')"
check_eq "encrypted entries" "" "$(entry_lines | awk '$5 ~ /^[TB]/ { print $9 }')"

unzip -q "$TAVIKO_ZIP" -d "$work/package"
doc=$work/package/DOC/TAVIKO
check_file_eq "BIN/TAVIKO.EXE is the program as built" "$TAVIKO_EXE" "$work/package/BIN/TAVIKO.EXE"

# dos_text FILE: every line ends in CR LF (none in LF or CR alone), the last
# one too.
dos_text() {
  local bare
  bare=$(perl -0777 -ne 'my $n = () = /\r(?!\n)|(?<!\r)\n/g; print $n' "$1")
  check_eq "${1#"$work/package/"}: line ends other than CR LF" 0 "$bare"
  [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] && pass ||
    fail "${1#"$work/package/"}: the last line does not end in CR LF"
}
for file in "$work/package/APPINFO/TAVIKO.LSM" "$doc"/*; do
  dos_text "$file"
done

# The example files as in examples/ (written there with CR LF), the licence
# with CR LF; read back from code page 437, each is its UTF-8 source.
check_file_eq "TAVIKO.CFG is examples/TAVIKO.CFG" "$TAVIKO_SOURCE_DIR/examples/TAVIKO.CFG" "$doc/TAVIKO.CFG"
check_file_eq "LOGON.BAT is examples/LOGON.BAT" "$TAVIKO_SOURCE_DIR/examples/LOGON.BAT" "$doc/LOGON.BAT"
iconv -f CP437 -t UTF-8 "$doc/LICENSE.TXT" | tr -d '\r' >"$work/LICENSE"
check_file_eq "LICENSE.TXT is LICENSE" "$TAVIKO_SOURCE_DIR/LICENSE" "$work/LICENSE"

# The manual: taviko(1) as text, no overstrikes (bold as character,
# backspace, character) or escape sequences left.
manual=$doc/TAVIKO.TXT
name_line=$(sed -n '/^\.SH NAME/{n;p;q}' "$TAVIKO_SOURCE_DIR/man/taviko.1" | sed 's/\\-/-/g')
tr -d '\r' <"$manual" | has_match -F "$name_line" && pass || fail "TAVIKO.TXT: no [$name_line]"
for section in SYNOPSIS DESCRIPTION "EXIT STATUS" MS-DOS; do
  tr -d '\r' <"$manual" | has_match -x "$section" && pass || fail "TAVIKO.TXT: no section $section"
done
check_eq "TAVIKO.TXT: control characters" "" "$(tr -d '\r\n' <"$manual" | tr -d ' -~\200-\377' | od -An -c)"

# The renderer's output beyond ASCII becomes code page 437: a box line and
# an accented letter as their single bytes (C4h, 82h), not as UTF-8.
printf '.TH X 1\n.SH NAME\nx \\- caf\\[u00E9] \\[u2500]\\[u2500]\n' >"$work/x.1"
cmake -DGROFF="$(command -v groff)" -DCOL="$(command -v col)" -DICONV="$(command -v iconv)" \
  -DCHARSET=CP437 -DPAGE="$work/x.1" -DOUTPUT="$work/X.TXT" -P "$TAVIKO_SOURCE_DIR/cmake/render-man.cmake"
check_eq "a rendered page in code page 437" "$(printf 'x - caf\202 \304\304')" \
  "$(tr -d '\r' <"$work/X.TXT" | grep -a 'x - ' | sed 's/^ *//')"
# ... and a character it lacks stops the rendering.
printf '.TH X 1\n.SH NAME\nx \\- \\[u2022] bullet\n' >"$work/y.1"
if cmake -DGROFF="$(command -v groff)" -DCOL="$(command -v col)" -DICONV="$(command -v iconv)" \
  -DCHARSET=CP437 -DPAGE="$work/y.1" -DOUTPUT="$work/Y.TXT" -P "$TAVIKO_SOURCE_DIR/cmake/render-man.cmake" \
  >"$work/y.log" 2>&1; then
  fail "a page with a character beyond code page 437 was rendered"
else
  tr -s ' \n' ' ' <"$work/y.log" | has_match -F "a character with no form in CP437" && pass || fail "no reason given: $(cat "$work/y.log")"
fi

# The record: Begin3, FreeDOS's fields in their order, each once and filled,
# End; the version of the build, platforms DOS and FreeDOS, MIT.
lsm=$(tr -d '\r' <"$work/package/APPINFO/TAVIKO.LSM")
version=$(sed -n 's/^project(taviko VERSION \([0-9.]*\).*/\1/p' "$TAVIKO_SOURCE_DIR/CMakeLists.txt")
check_eq "LSM: the first line" Begin3 "$(head -n 1 <<<"$lsm")"
check_eq "LSM: the last line" End "$(tail -n 1 <<<"$lsm")"
check_eq "LSM: the fields in order" \
  "Title Version Entered-date Description Keywords Author Maintained-by Primary-site Platforms Copying-policy" \
  "$(sed -n 's/^\([A-Za-z-]*\): *[^ ].*/\1/p' <<<"$lsm" | tr '\n' ' ' | sed 's/ $//')"
field() { sed -n "s/^$1: *//p" <<<"$lsm"; }
check_eq "LSM: Title" TAVIKO "$(field Title)"
check_eq "LSM: Version" "$version" "$(field Version)"
[[ "$(field Entered-date)" =~ ^20[0-9][0-9]-[01][0-9]-[0-3][0-9]$ ]] && pass ||
  fail "LSM: Entered-date is not YYYY-MM-DD: $(field Entered-date)"
check_eq "LSM: Platforms" "DOS, FreeDOS" "$(field Platforms)"
check_eq "LSM: Copying-policy" MIT "$(field Copying-policy)"
check_eq "LSM: lines that are no field" "" "$(sed '1d; $d' <<<"$lsm" | grep -v '^[A-Za-z-]*: *[^ ]' || true)"

finish
