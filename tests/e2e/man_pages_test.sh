#!/usr/bin/env bash
# The manual pages render without a single warning, both through groff's
# strictest checks and through man as a user reads them, and name every
# section a reader looks for.
source "$(dirname "$0")/lib.sh"

needs groff groff-base
needs man man-db

pages=("$TAVIKO_SOURCE_DIR"/man/*.1)
check_eq "number of pages" 3 "${#pages[@]}"
for page in "${pages[@]}"; do
  name=$(basename "$page")
  warnings=$(groff -ww -z -man "$page" 2>&1)
  check_eq "$name: groff -ww -z -man" "" "$warnings"
  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l -P cat "$page" 2>&1 >"$WORK/$name.txt")
    check_eq "$name: man -l in $locale" "" "$warnings"
  done
  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    if grep -q "^$section\$" "$WORK/$name.txt"; then pass; else fail "$name: no $section"; fi
  done
done
if grep -q '^FILES$' "$WORK/taviko.1.txt"; then pass; else fail "taviko.1: no FILES"; fi

# Every environment variable the programs read is in taviko(1).
variables=$(find "$TAVIKO_SOURCE_DIR/src" -name '*.cpp' ! -name '*_test.cpp' ! -name 'memory_*' \
  -exec grep -ohE '"(COMSPEC|TAVIKO_[A-Z0-9_]+)' {} + | tr -d '"' | sort -u)
check_eq "variables found in the sources" 1 "$([ -n "$variables" ] && echo 1)"
sed -n '/^ENVIRONMENT$/,/^FILES$/p' "$WORK/taviko.1.txt" >"$WORK/environment.txt"
for variable in $variables; do
  if grep -qE "^       ([A-Z0-9_]+, )*$variable(,|$)" "$WORK/environment.txt"; then pass; else
    fail "taviko.1: $variable not under ENVIRONMENT"
  fi
done

# What the page says the interpreter prints is what it prints.
grep -o '1 file(s) copied' "$WORK/taviko-command.1.txt" >/dev/null || fail "no count message"
for message in "File not found" "Path not found" "Invalid drive specification" "Access denied" \
  "File cannot be copied onto itself" "Read error" "Insufficient disk space" "Write error" \
  "Required parameter missing" "Too many parameters" "Invalid switch" "Bad command or file name"; do
  if grep -q "\"$message" "$TAVIKO_SOURCE_DIR/src/command/messages.cpp"; then pass; else
    fail "taviko-command.1 lists [$message], which the interpreter does not write"
  fi
  if grep -q "$message" "$WORK/taviko-command.1.txt"; then pass; else
    fail "taviko-command.1 does not list [$message]"
  fi
done

finish
